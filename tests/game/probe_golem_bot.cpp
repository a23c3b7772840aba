// "game_long_golem": the long round's caves run, played on from where its recording ends by a
// player that watches the game and writes each frame's input into the recording the runner plays
// back, a few frames ahead of it. It waits for the caves, fights the stone golem with the sword in
// hand until the golem dies (keeping away while it leaps and before its swing comes down), then
// saves, quits to the main menu and quits the game. The file then holds the whole round, which
// another run plays back as it stands.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "runner/code/settings/runner_settings.h"
#include "tests/game/game_probe.h"
#include "tests/game/game_recording.h"
#include "tests/game/probe_game_long.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(state)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(window_get_width)
GAME_FUNCTION(window_get_height)

namespace {

constexpr int32_t kObjStoneGolem = 113;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyShift = 16;
constexpr int32_t kKeyEscape = 27;
// The records kept in the file beyond the frame the game is on.
constexpr int32_t kAhead = 3;
// The player swings when the golem is this near, and walks up to it from farther.
constexpr double kSwingDistance = 68;
// The golem winds its swing up for 55 steps; the player leaves after this many, as its own blow
// holds it in place for some fifteen steps.
constexpr int32_t kSwingWindupSafe = 18;
// The golem's swing reaches this far; the player keeps beyond it while the golem winds up.
constexpr double kSwingReach = 140;
// The hotbar key of the sword the day's round ended with in hand.
constexpr int32_t kSwordSlotKey = '4';
// Where the pointer stands from the middle of the window, towards the golem.
constexpr double kPointerReach = 150;
// The main menu's Quit button, in window pixels.
constexpr int32_t kQuitX = 960;
constexpr int32_t kQuitY = 580;
// When the pointer goes to Quit, counted from the golem's death.
constexpr int32_t kClickAt = 150;
constexpr int32_t kLeaveFrames = kClickAt + 10;

enum class Phase { Wait, Fight, Leave };

class CBot {
  public:
    // Opens the played file and goes on from its last record.
    bool Open() {
        m_file = std::fopen(g_RunnerSettings.recordFile.c_str(), "r+b");
        if (!m_file) return false;
        std::fseek(m_file, 0, SEEK_END);
        const long size = std::ftell(m_file);
        m_records = int32_t(size / long(CRecordEncoder::kRecordSize));
        if (m_records == 0) return false;
        std::vector<uint8_t> last(CRecordEncoder::kRecordSize);
        std::fseek(m_file, long(m_records - 1) * long(last.size()), SEEK_SET);
        if (std::fread(last.data(), 1, last.size(), m_file) != last.size()) return false;
        m_encoder = CRecordEncoder(last.data());
        std::setvbuf(m_file, nullptr, _IONBF, 0);
        return true;
    }

    // The records up to a few frames ahead of the game; once the golem is dead, the rest of the
    // round at once, as the room changes on the way to the main menu may pass frames without a
    // step to write in.
    void Step(VVObjectBase* self, const CLongWatch& watch) {
        while (m_records <
               (m_phase == Phase::Leave ? m_leaveAt + kLeaveFrames : watch.frame + kAhead)) {
            Decide(self, watch);
            const std::vector<uint8_t> record = m_encoder.Next(m_input);
            std::fseek(m_file, 0, SEEK_END);
            std::fwrite(record.data(), 1, record.size(), m_file);
            ++m_records;
        }
    }

  private:
    void Release() {
        for (uint8_t& key : m_input.keys)
            key = 0;
        for (uint8_t& button : m_input.buttons)
            button = 0;
    }

    // Keys towards (dx, dy), a unit direction in room pixels (y down).
    void Walk(double dx, double dy) {
        if (dx > 0.38) m_input.keys['D'] = 1;
        if (dx < -0.38) m_input.keys['A'] = 1;
        if (dy > 0.38) m_input.keys['S'] = 1;
        if (dy < -0.38) m_input.keys['W'] = 1;
    }

    // The pointer towards (dx, dy) from the middle of the window, a pixel off every other record
    // so that the game keeps reading the mouse.
    void Point(VVObjectBase* self, double dx, double dy) {
        const double sx =
            Game_Call(self, f_window_get_width).Real() / Game_GetGlobal(v_RES_WIDTH).Real();
        const double sy =
            Game_Call(self, f_window_get_height).Real() / Game_GetGlobal(v_RES_HEIGHT).Real();
        const double cx = Game_GetGlobal(v_RES_WIDTH).Real() / 2 * sx;
        const double cy = Game_GetGlobal(v_RES_HEIGHT).Real() / 2 * sy;
        m_input.x = int32_t(std::lround(cx + dx * kPointerReach)) + (m_records % 2);
        m_input.y = int32_t(std::lround(cy + dy * kPointerReach));
    }

    void Fight(VVObjectBase* self) {
        if (!Game_Call(self, f_instance_exists, kObjStoneGolem).Bool()) {
            m_phase = Phase::Leave;
            m_leaveAt = m_records;
            return;
        }
        const double px = Game_GetOf(kObjPlayer, v_x).Real();
        const double py = Game_GetOf(kObjPlayer, v_y).Real();
        const double gx = Game_GetOf(kObjStoneGolem, v_x).Real();
        const double gy = Game_GetOf(kObjStoneGolem, v_y).Real();
        const std::string state = Game_GetOf(kObjStoneGolem, v_state).Text();
        const double d = std::hypot(gx - px, gy - py);
        const double ux = d > 0 ? (gx - px) / d : 0, uy = d > 0 ? (gy - py) / d : 1;
        Point(self, ux, uy);
        if (state != m_state) {
            m_state = state;
            m_stateAt = m_records;
        }
        // Away from a leap, and from a swing before it comes down, sprinting; up to the golem and
        // blows at it otherwise.
        const bool leaping = state.find("JUMP") != std::string::npos;
        const bool swingComing =
            state == "PREPARE_ATTACK" && m_records - m_stateAt >= kSwingWindupSafe;
        if (leaping || swingComing) {
            if (d < kSwingReach) Walk(-ux, -uy);
            m_input.keys[kKeyShift] = 1;
            return;
        }
        if (d > kSwingDistance) {
            Walk(ux, uy);
            m_input.keys[kKeyShift] = 1;
        } else if (m_records % 4 < 2) {
            m_input.buttons[0] = 1;
        }
    }

    // Save from the pause menu, quit to the main menu, quit the game.
    void Leave() {
        const int32_t t = m_records - m_leaveAt;
        const struct {
            int32_t at;
            int32_t key;
        } taps[] = {{20, kKeyEscape}, {26, 'S'}, {30, 'S'},      {34, kKeyEnter},
                    {80, kKeyEscape}, {86, 'W'}, {90, kKeyEnter}};
        for (const auto& tap : taps)
            if (t == tap.at) m_input.keys[tap.key] = 1;
        // The pointer moves onto Quit, a pixel at a time, and clicks.
        if (t >= kClickAt) {
            m_input.x = kQuitX + (t < kClickAt + 2 ? 1 : 0);
            m_input.y = kQuitY;
        }
        if (t >= kClickAt + 4 && t < kClickAt + 7) m_input.buttons[0] = 1;
    }

    void Decide(VVObjectBase* self, const CLongWatch& watch) {
        Release();
        // The fight begins with the sword taken into the hand.
        if (m_phase == Phase::Wait && watch.ready && watch.readyCount == 2) {
            m_phase = Phase::Fight;
            m_input.keys[kSwordSlotKey] = 1;
        }
        if (m_phase == Phase::Fight) Fight(self);
        if (m_phase == Phase::Leave) Leave();
    }

    FILE* m_file = nullptr;
    int32_t m_records = 0;
    CRecordEncoder m_encoder;
    CRecordedInput m_input;
    Phase m_phase = Phase::Wait;
    std::string m_state;
    int32_t m_stateAt = 0;
    int32_t m_leaveAt = 0;
};

CBot g_bot;
bool g_open = false;

const bool registered =
    Probe_Register({"game_long_golem", GameLong_RoomStart, [](VVObjectBase* self) {
                        const CLongWatch watch = GameLong_Watch(self);
                        if (!g_open) g_open = g_bot.Open();
                        if (g_open) g_bot.Step(self, watch);
                    }});

} // namespace
