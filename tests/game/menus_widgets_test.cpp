// The menu widgets in the running main menu: a slider dragged at its ends and between and
// stepped by keys while locked, a text box without a limit taking a long and a non-ASCII text,
// radios and checkboxes of one group, a dropdown opening and closing, a confined dropdown, the
// navigator's searches over the room's layout, the dialog box's timing and lines, and the
// talent window's cells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/game_recording.h"
#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kBandY = 225; // inside the slider's band under its label at y 200

class MenusWidgetsTest : public ::testing::Test {
  protected:
    void Run(const char* probe, const CGameRecording* recording = nullptr) {
        std::string path;
        if (recording) {
            path = m_folder.Path() + "/input.rec";
            ASSERT_TRUE(recording->Write(path));
        }
        const E2ERun run = recording ? Probe_RunRecorded(probe, m_folder.Path(), path)
                                     : Probe_Run(probe, m_folder.Path());
        Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
        m_output = run.output;
        m_facts = Probe_ReadFacts(E2E_GameLines(run.output));
    }

    double Number(const std::string& name) {
        const std::vector<std::string>& values = m_facts[name];
        if (values.empty()) {
            ADD_FAILURE() << "the game printed no " << name;
            return NAN;
        }
        return std::stod(values[0]);
    }

    std::string Text(const std::string& name) {
        return m_facts[name].empty() ? "(none)" : m_facts[name][0];
    }

    E2EFolder m_folder;
    ProbeFacts m_facts;
    std::string m_output;
};

TEST_F(MenusWidgetsTest, ASliderFollowsTheMouseAndTheKeysAndATextBoxTakesALongText) {
    CGameRecording recording(262);
    // Dragged: a quarter along, far left, far right (the navigator's selection keeps the focus
    // while the button stays down), then the middle.
    recording.MouseAt(28, 365, kBandY);
    recording.MouseAt(30, 364, kBandY);
    recording.HoldButton(1, 32, 19);
    recording.MouseAt(41, 200, kBandY);
    recording.MouseAt(46, 700, kBandY);
    recording.MouseAt(55, 428, kBandY);
    recording.HoldButton(1, 57, 4);
    // Locked by the confirm key, stepped right, both ways at once, left; unlocked by Escape.
    // The probe reads the slider a couple of frames after each span.
    recording.Hold(kEnter, 70, 1);
    recording.Hold('D', 72, 10);
    recording.Hold('A', 84, 5);
    recording.Hold('D', 84, 5);
    recording.Hold('A', 92, 5);
    recording.Hold(kEscape, 100, 1);
    recording.Hold('D', 104, 5);
    // The box is locked by the probe at frame 120.
    const std::string text = "the quick brown fox jumps over 1234567890";
    int32_t frame = 125;
    for (char c : text) {
        recording.Hold(std::toupper(static_cast<unsigned char>(c)), frame, 1);
        recording.Type(frame, std::string(1, c));
        frame += 2;
    }
    recording.Type(frame, "\xC3\xA9"); // é: not allowed, it stalls the box
    recording.Hold('Z', frame + 4, 1);
    recording.Type(frame + 4, "z");
    Run("menus_slider_box", &recording);

    EXPECT_EQ(Number("slider_x2") - Number("slider_x1"), 256);
    struct Read {
        int frame;
        double value;
        bool locked;
    };
    for (const Read& r :
         {Read{24, 1, false}, Read{39, 0.25, false}, Read{44, 0, false}, Read{49, 1, false},
          Read{64, 0.5, false}, Read{85, 0.6, true}, Read{91, 0.6, true}, Read{99, 0.55, true},
          Read{103, 0.55, false}, Read{111, 0.55, false}}) {
        SCOPED_TRACE(r.frame);
        const std::string at = std::to_string(r.frame);
        EXPECT_NEAR(Number("slider_" + at), r.value, 1e-9);
        EXPECT_EQ(Number("slider_locked_" + at), r.locked);
    }
    EXPECT_EQ(Text("slider_label_24"), "'Slider 1'");
    EXPECT_EQ(Text("slider_label_39"), "'Slider 0.25'");
    // Every step of a drag (19 steps held, also at a clamped end) or of a held key calls the
    // hook; keys that cancel out and keys of an unlocked slider do not.
    EXPECT_EQ(Number("slider_changes_24"), 0);
    EXPECT_EQ(Number("slider_changes_53"), 19);
    EXPECT_EQ(Number("slider_changes_85") - Number("slider_changes_64"), 10);
    EXPECT_EQ(Number("slider_changes_91") - Number("slider_changes_85"), 0);
    EXPECT_EQ(Number("slider_changes_111") - Number("slider_changes_103"), 0);

    const std::vector<std::string>& texts = m_facts["box_text"];
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "'" + text + "z'") << "no limit, and é typed nothing";
    EXPECT_EQ(texts.size(), text.size() + 1) << "one character per typed key";
    for (const char* at : {"box_ticks_150", "box_ticks_180"}) {
        EXPECT_GT(Number(at), -30);
        EXPECT_LE(Number(at), 30);
    }
    EXPECT_EQ(Number("box_locked"), 1);
}

TEST_F(MenusWidgetsTest, RadiosDropdownsNavigatorDialogAndTalentCells) {
    Run("menus_widget_tables");

    // Three radios of group 0, a checkbox of group 0 that starts on, and a radio of group 999.
    struct Step {
        const char* name;
        const char* states;
    };
    for (const Step& s :
         {Step{"radios_start", "00010"}, Step{"radios_after_1", "01000"},
          Step{"radios_after_2", "00100"}, Step{"radios_after_4", "00100"},
          Step{"radios_after_3", "00110"}, Step{"radios_hidden_checkbox", "00100"}}) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(Text(s.name), std::string("'") + s.states + "'");
    }
    EXPECT_EQ(m_facts["radios_after_1"].size(), 2u);
    EXPECT_EQ(m_facts["radios_after_1"][1], "'01000'") << "choosing a chosen radio changes nothing";
    EXPECT_EQ(m_facts["radios_after_3"][1], "'00100'");
    // The hooks: radio 1 and radio 2 before they turn on, then the checkbox on and off.
    EXPECT_EQ(Text("radio_hooks_saw"), "'0010'");

    for (const auto& [name, found] : {std::pair{"search_newgame_down", "'Load Game'"},
                                      {"search_quit_down", "'0'"},
                                      {"search_quit_left", "'none'"},
                                      {"search_newgame_up", "'none'"},
                                      {"search_loadgame_right", "'none'"},
                                      {"search_box_down", "'none'"},
                                      {"search_box_left", "'none'"},
                                      {"search_box_up", "'Quit'"}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Text(name), found);
    }

    EXPECT_EQ(Number("confined_layer"), 1);
    EXPECT_EQ(Number("confined_controls_layer"), 1);
    EXPECT_EQ(Number("nested_closed"), 1);
    EXPECT_EQ(Number("confined_back_layer"), 0);
    EXPECT_EQ(Number("confined_back_controls_layer"), 0);

    EXPECT_NEAR(Number("dropdown_percent_1"), 0.05, 1e-9);
    EXPECT_EQ(Text("dropdown_shown_1"), "'000'");
    EXPECT_EQ(Text("dropdown_shown_2"), "'111'");
    EXPECT_NEAR(Number("dropdown_percent_20"), 1, 1e-9);
    EXPECT_EQ(Number("dropdown_item2_y_20"), 100 + 3 * 64);
    EXPECT_EQ(Number("dropdown_item2_x_20"), 1400);
    EXPECT_EQ(Text("dropdown_shown_44"), "'111'");
    EXPECT_EQ(Text("dropdown_shown_45"), "'000'");
    EXPECT_EQ(Number("dropdown_item2_y_45"), 100);

    const double a = Number("dialog_reveal_a");
    EXPECT_GE(a, 20);
    EXPECT_LE(a, 21);
    EXPECT_EQ(Number("dialog_reveal_ab") - a, 2);
    EXPECT_EQ(Number("dialog_reveal_ab.") - a, 4);
    EXPECT_EQ(Number("dialog_gone") - a, 4 + 30 + 120);
    // On a 400-pixel screen the long text breaks into lines, each closed by a space, a comma or
    // a full stop that made it reach 320 pixels, and nothing is lost or doubled.
    const std::vector<std::string>& lines = m_facts["long_line"];
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = lines[i].substr(1, lines[i].size() - 2);
        joined += line;
        if (i + 1 < lines.size()) {
            EXPECT_NE(std::string(" .,").find(line.back()), std::string::npos) << line;
        }
    }
    EXPECT_EQ(joined, "one two three four five six seven, eight nine ten.");

    EXPECT_EQ(Number("talent_start"), 20);
    EXPECT_EQ(Number("talent_dx_0_5"), 44);
    EXPECT_EQ(Number("talent_dy_0_5"), 476);
    EXPECT_EQ(Number("talent_dx_4_0"), 332);
    EXPECT_EQ(Number("talent_dy_4_0"), 116);
    size_t valid = 0;
    for (size_t at = m_output.find("Valid\n"); at != std::string::npos;
         at = m_output.find("Valid\n", at + 1))
        ++valid;
    EXPECT_EQ(valid, 4u) << "a press and a confirm on each of two nodes";
}

} // namespace
