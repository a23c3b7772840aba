// Dialogs without a window system answer as cancelled, blocking and asynchronous; asynchronous
// dialogs stay up while the game runs on and deliver their answers; high scores keep their order
// and their file.
#include "tests/input/input_fixture.h"

#include "platform/dialog/dialog_modeless.h"
#include "platform/dialog/dialog_prompt.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/data/files/file_access_list.h"
#include "runner/data/files/high_score.h"
#include "runner/data/files/load_save.h"
#include "runner/debug/debugger_link.h"
#include "runner/input/file_dialogs.h"
#include "runner/input/input_query.h"
#include "tests/support/script_error.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using Dialogs = InputTest;

TEST_F(Dialogs, HeadlessAnswersAreCancelled) {
    g_RunnerSettings.headless = true;
    EXPECT_EQ(Text(CallArgs("get_string", {"Name?", ""})), "") << "Cancel: an empty text";
    // A cancelled number request gives undefined, not its default 2.5 and not 0.
    EXPECT_EQ(CallArgs("get_integer", {"Count?", 2.5})->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Number("show_question", {1}), 0);

    // Two requests: the second waits for the first one's delivery, ids in call order.
    const double question = Number("show_question_async", {1});
    const double text = CallArgs("get_string_async", {"Prompt", 7})->val;
    // Ids grow with each call, so a script can tell the answers apart by the id it was given.
    EXPECT_LT(question, text);
    // One TakeAsync collects both answers, although the second dialog is shown only after the
    // first answer is delivered.
    auto answers = TakeAsync();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].first, 63);
    EXPECT_EQ(answers[0].second["id"].real, question);
    EXPECT_EQ(answers[0].second["status"].real, 0);
    EXPECT_EQ(answers[0].second["result"].text, "");
    EXPECT_EQ(answers[1].second["id"].real, text) << "shown once the question was delivered";
    EXPECT_EQ(answers[1].second["value"].real, 0);

    const double login = CallArgs("get_login_async", {"user", "secret"})->val;
    auto answer = TakeAsync();
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].second["id"].real, login);
    EXPECT_EQ(answer[0].second["status"].real, 0);
    // Cancelling does not hand back the password that the dialog was opened with.
    EXPECT_EQ(answer[0].second["password"].text, "");
    EXPECT_EQ(runner.text.find("secret"), std::string::npos) << "the password is never logged";
}

TEST_F(Dialogs, LoginAnswersSplitAtTheUserName) {
    // The user name is the first userLength characters, the next character is skipped and the rest
    // is the password: "bob#pw" with 3 gives "bob" and "pw". An empty name gives status 0, yet the
    // password "pw" still arrives. The empty text has no separator to skip.
    const struct {
        const char* text;
        int32_t userLength;
        double status;
        const char* user;
        const char* password;
    } cases[] = {{"bob#pw", 3, 4, "bob", "pw"}, {"#pw", 0, 0, "", "pw"}, {"", 0, 0, "", ""}};
    for (const auto& c : cases) {
        g_RunnerSettings.headless = true;
        // Headless, this request is cancelled at once and its answer taken out of the queue by
        // TakeAsync, which leaves an id that no longer belongs to a pending request.
        const int32_t id = InputQuery_LoginAsync("u", "p");
        TakeAsync();
        // A completed request answered again is gone: the completion is ignored.
        std::string text = c.text;
        InputQuery_CompleteLogin(id, c.userLength, text);
        // A request made directly has no dialog that could answer it first, so the completion
        // below is the one that decides its result.
        auto request = new DIALOG_REQ_CONTEXT(DIALOG_LOGIN, "u", "p", nullptr);
        // The text is set again, so this completion starts from the case's text whatever the
        // earlier call did with the string.
        text = c.text;
        InputQuery_CompleteLogin(request->id, c.userLength, text);
        auto delivered = TakeAsync();
        // Exactly one answer also shows that the completion with the old id delivered nothing.
        ASSERT_EQ(delivered.size(), 1u) << c.text;
        EXPECT_EQ(delivered[0].second["status"].real, c.status) << c.text;
        EXPECT_EQ(delivered[0].second["username"].text, c.user) << c.text;
        EXPECT_EQ(delivered[0].second["password"].text, c.password) << c.text;
    }
}

TEST_F(Dialogs, ShowErrorRaisesItsMessageAndTellsTheDebugger) {
    // The message queue is global, so it is emptied before the call to count only its own message,
    // and again at the end for the tests that follow.
    Debug_QueuedMessages().clear();
    EXPECT_EQ(ScriptError_Of([&] { CallArgs("show_error", {"Out of rope", 1}); }), "Out of rope");
    const auto& queued = Debug_QueuedMessages();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].kind, 1);
    // The debugger gets this fixed text, while the script's own message travels in the raised
    // error.
    EXPECT_EQ(queued[0].text, "Show error");
    Debug_QueuedMessages().clear();
}

// Modeless dialogs without windows, answered through the dialog layer as their user would.
class ModelessDialogs : public InputTest {
  protected:
    // Headless mode would cancel each dialog at once, so it is switched off. Windowless mode then
    // keeps the open dialogs in the dialog layer, where a test can inspect and answer them. Both
    // are set after the base set-up.
    void SetUp() override {
        InputTest::SetUp();
        g_RunnerSettings.headless = false;
        OsDialog_SetWindowless(true);
    }
    void TearDown() override {
        OsDialog_SetWindowless(false);
        InputTest::TearDown();
    }
    // The one dialog on screen.
    std::pair<int32_t, OsDialogRequest> OnScreen() {
        // An ASSERT cannot be used in a function that returns a value. The count is checked with
        // EXPECT, and the empty pair keeps a failure from reading open[0] of an empty list.
        auto open = OsDialog_OpenDialogs();
        EXPECT_EQ(open.size(), 1u);
        return open.empty() ? std::pair<int32_t, OsDialogRequest>{} : open[0];
    }
};

TEST_F(ModelessDialogs, TheGameRunsOnUntilTheAnswerArrives) {
    const double id = CallArgs("get_string_async", {"Name?", "ann"})->val;
    // An unanswered dialog must not block: the frames go by and deliver nothing.
    for (int32_t frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_TRUE(TakeAsync().empty()) << "no answer yet";
    const auto [dialog, request] = OnScreen();
    EXPECT_EQ(request.kind, OsDialogKind::Prompt);
    EXPECT_EQ(request.text, "Name?");
    EXPECT_EQ(request.fields[0], "ann");

    // Answering only records the user's choice in the dialog layer. Frame picks it up, after which
    // TakeAsync can see it.
    OsDialog_Answer(dialog, true, {"12abc"});
    EXPECT_TRUE(TakeAsync().empty()) << "the answer is taken by the next frame";
    Frame();
    auto answers = TakeAsync();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, 63);
    EXPECT_EQ(answers[0].second["id"].real, id);
    EXPECT_EQ(answers[0].second["result"].text, "12abc");
    // The value is the number that the text starts with, so "12abc" gives 12 while result keeps
    // the whole text.
    EXPECT_EQ(answers[0].second["value"].real, 12);
    EXPECT_EQ(answers[0].second["status"].real, 1);
    EXPECT_TRUE(OsDialog_OpenDialogs().empty()) << "closed once answered";
}

TEST_F(ModelessDialogs, EachKindDeliversItsAnswer) {
    // Each expected entry is a number and a text, so {0, "1"} is the text "1" with the number 0. A
    // null console text means that the log is not checked for that case.
    const struct {
        const char* what;
        std::function<double()> open;
        OsDialogKind kind;
        std::vector<std::string> shown; // the fields it opens with
        bool accept;
        std::vector<std::string> typed;
        MapSnapshot expected; // id aside
        const char* console;
    } cases[] = {
        {"question, yes",
         [this] { return CallArgs("show_question_async", {"Sure?"})->val; },
         OsDialogKind::Question,
         {"", ""},
         true,
         {},
         {{"result", {0, "1"}}, {"value", {1, ""}}, {"status", {1, ""}}},
         "Finished dialog - IDOK\n"},
        {"question, no",
         [this] { return CallArgs("show_question_async", {"Sure?"})->val; },
         OsDialogKind::Question,
         {"", ""},
         false,
         {},
         {{"result", {0, ""}}, {"value", {0, ""}}, {"status", {0, ""}}},
         "Finished dialog - IDCANCEL\n"},
        {"message",
         [this] { return CallArgs("show_message_async", {"Hello"})->val; },
         OsDialogKind::Message,
         {"", ""},
         true,
         {},
         {{"status", {1, ""}}},
         nullptr},
        {"number",
         [this] {
             // The default 2.5 is shown with two decimals as "2.50". Typing 7 over it delivers the
             // text "7" and the number 7.
             return CallArgs("get_integer_async", {"Count?", 2.5})->val;
         },
         OsDialogKind::Prompt,
         {"2.50", ""},
         true,
         {"7"},
         {{"result", {0, "7"}}, {"value", {7, ""}}, {"status", {1, ""}}},
         nullptr},
        {"text, cancelled",
         [this] {
             // What was typed before cancelling is dropped: the result is empty, neither "typed"
             // nor the default "x".
             return CallArgs("get_string_async", {"Name?", "x"})->val;
         },
         OsDialogKind::Prompt,
         {"x", ""},
         false,
         {"typed"},
         {{"result", {0, ""}}, {"value", {0, ""}}, {"status", {0, ""}}},
         nullptr},
        {"login",
         [this] {
             // The login opens with both fields filled in, and the changed password is the one
             // delivered. An accepted login reports status 4, where the other accepted kinds
             // report 1.
             return CallArgs("get_login_async", {"bob", "pw"})->val;
         },
         OsDialogKind::Login,
         {"bob", "pw"},
         true,
         {"bob", "pw2"},
         {{"username", {0, "bob"}}, {"password", {0, "pw2"}}, {"status", {4, ""}}},
         nullptr},
    };
    for (const auto& c : cases) {
        // The log is cleared for each case, so a console line found below cannot come from an
        // earlier one.
        runner.text.clear();
        const double id = c.open();
        // The dialog must still be open after a frame without an answer.
        Frame();
        const auto [dialog, request] = OnScreen();
        EXPECT_EQ(request.kind, c.kind) << c.what;
        EXPECT_EQ(request.fields[0], c.shown[0]) << c.what;
        EXPECT_EQ(request.fields[1], c.shown[1]) << c.what;
        OsDialog_Answer(dialog, c.accept, c.typed);
        Frame();
        auto answers = TakeAsync();
        ASSERT_EQ(answers.size(), 1u) << c.what;
        MapSnapshot& map = answers[0].second;
        EXPECT_EQ(map["id"].real, id) << c.what;
        // The id differs from case to case and has been checked, so it is removed before the rest
        // is compared as a whole.
        map.erase("id");
        // Equal sizes catch extra keys, which the loop over the expected ones would miss.
        ASSERT_EQ(map.size(), c.expected.size()) << c.what;
        for (const auto& [key, value] : c.expected) {
            EXPECT_EQ(map[key].real, value.real) << c.what << " " << key;
            EXPECT_EQ(map[key].text, value.text) << c.what << " " << key;
        }
        if (c.console) {
            EXPECT_NE(runner.text.find(c.console), std::string::npos) << c.what;
        }
    }
}

TEST_F(ModelessDialogs, QueuedDialogsShowOneAtATimeInCallOrder) {
    const double question = CallArgs("show_question_async", {"First?"})->val;
    const double text = CallArgs("get_string_async", {"Second?", ""})->val;
    // OnScreen expects a single open dialog, so this also shows that the second request is still
    // waiting.
    EXPECT_EQ(OnScreen().second.text, "First?");
    OsDialog_Answer(OnScreen().first, true, {});
    Frame();
    auto answers = TakeAsync();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second["id"].real, question);
    // No frame runs between taking the first answer and this check: the delivery itself brings up
    // the next dialog.
    EXPECT_EQ(OnScreen().second.text, "Second?") << "shown once the first was delivered";
    OsDialog_Answer(OnScreen().first, true, {"two"});
    Frame();
    answers = TakeAsync();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second["id"].real, text);
    EXPECT_EQ(answers[0].second["result"].text, "two");
}

// The file dialogs with a scripted prompt and yes/no box: the typed lines in turn, then cancel.
struct ScriptedFileDialog {
    // Dialog_SetBoxes is given plain functions, which have no object to keep state in, so the
    // script and the record of calls are static. They outlive a test; SetUp clears the records,
    // and each test sets the lines it needs.
    static inline std::vector<std::string> lines;
    static inline std::vector<std::string> prompts;
    static inline std::vector<int32_t> answers;
    static inline std::vector<std::string> questions;
    static bool Prompt(const char*, const char* prompt, std::string& line) {
        // The prompt is recorded before the check for lines, so a prompt that ends in cancelling
        // is counted too.
        prompts.push_back(prompt);
        if (lines.empty()) return false;
        line = lines.front();
        lines.erase(lines.begin());
        return true;
    }
    static int32_t Question(const char*, const char* text) {
        questions.push_back(text);
        // Without a scripted answer the box says no, so a question nobody planned for cannot
        // approve a replacement.
        const int32_t answer = answers.empty() ? IDNO : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return answer;
    }
};

class FileDialogs : public InputTest {
  protected:
    std::string folder;
    void SetUp() override {
        InputTest::SetUp();
        g_RunnerSettings.headless = false;
        folder = SaveFolder() + "picked";
        std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before a dialog looks for it.
        std::ofstream(folder + "/there.txt") << "x";
        ScriptedFileDialog::prompts.clear();
        ScriptedFileDialog::questions.clear();
        Dialog_SetBoxes(ScriptedFileDialog::Prompt, ScriptedFileDialog::Question);
    }
    void TearDown() override {
        // The scripted functions are taken out again, so that later tests do not get answers from
        // this script.
        Dialog_SetBoxes(nullptr, nullptr);
        std::filesystem::remove_all(folder);
        InputTest::TearDown();
    }
};

TEST_F(FileDialogs, TheOpenDialogAnswersOnlyWithAFileThatExists) {
    const std::string missing = folder + "/missing.txt", there = folder + "/there.txt";
    // The first name does not exist and the second is a folder. Both are refused and the prompt
    // comes back, so three lines make three prompts.
    ScriptedFileDialog::lines = {missing, folder, there};
    EXPECT_EQ(Text(CallArgs("get_open_filename", {"Text|*.txt", ""})), there);
    ASSERT_EQ(ScriptedFileDialog::prompts.size(), 3u);
    EXPECT_EQ(ScriptedFileDialog::prompts[0], "Open (Text|*.txt)");
    // After a refusal the prompt repeats its title and adds the reason with the name that was
    // refused.
    EXPECT_EQ(ScriptedFileDialog::prompts[1], "Open (Text|*.txt) - File not found: " + missing);
    // Choosing a file grants read access to exactly that path; a name that was only typed and
    // refused gets none.
    EXPECT_TRUE(FileAccessList_Match(ReadAccessList, there.c_str()));
    EXPECT_FALSE(FileAccessList_Match(ReadAccessList, missing.c_str()));

    // Cancelled after a refused name: the empty text, and nothing granted.
    ScriptedFileDialog::lines = {folder + "/other.txt"};
    // The one scripted line is refused, the next prompt finds no line left, and that counts as
    // cancelling.
    EXPECT_EQ(Text(CallArgs("get_open_filename_ext", {"", "", "", "Pick"})), "");
    EXPECT_FALSE(FileAccessList_Match(ReadAccessList, (folder + "/other.txt").c_str()));
}

TEST_F(FileDialogs, TheSaveDialogNeedsItsFolderAndAsksBeforeReplacing) {
    const std::string there = folder + "/there.txt";
    // The cases share one folder and run in order. The dialog only returns a name, so answering
    // yes leaves there.txt in place for the last case to ask about again.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::vector<int32_t> answers;
        std::string result;
        size_t questions;
    } cases[] = {
        {"a new file gets the filter's extension", {folder + "/new"}, {}, folder + "/new.txt", 0},
        {"a missing folder is refused",
         {folder + "/no/such.txt", folder + "/b.txt"},
         {},
         folder + "/b.txt",
         0},
        {"replacing answered yes", {there}, {IDYES}, there, 1},
        {"replacing answered no, then cancelled", {there}, {IDNO}, "", 1},
    };
    for (const auto& c : cases) {
        ScriptedFileDialog::lines = c.lines;
        ScriptedFileDialog::answers = c.answers;
        ScriptedFileDialog::questions.clear();
        // The extension comes from the filter: "*.txt" turns "new" into "new.txt". Names that
        // already have one stay as typed.
        EXPECT_EQ(Text(CallArgs("get_save_filename", {"Text|*.txt", ""})), c.result) << c.what;
        // The count is asserted so that questions[0] is read only when a question was asked.
        ASSERT_EQ(ScriptedFileDialog::questions.size(), c.questions) << c.what;
        if (c.questions) {
            EXPECT_EQ(ScriptedFileDialog::questions[0],
                      there + " already exists.\nDo you want to replace it?");
        }
        // A cancelled dialog has no path whose write access could be checked.
        if (!c.result.empty()) {
            EXPECT_TRUE(FileAccessList_Match(WriteAccessList, c.result.c_str())) << c.what;
        }
    }
    // The _ext form starts in its folder with its title.
    ScriptedFileDialog::prompts.clear();
    ScriptedFileDialog::lines = {};
    CallArgs("get_save_filename_ext", {"", "name", folder.c_str(), "Keep"});
    // Cancelling at once still leaves one recorded prompt. With an empty filter it is the bare
    // title, without the part in brackets.
    ASSERT_EQ(ScriptedFileDialog::prompts.size(), 1u);
    EXPECT_EQ(ScriptedFileDialog::prompts[0], "Keep");
}

TEST(InputQuery, LeadingNumbers) {
    // Parsing stops at the first character that does not continue the number, and text without a
    // leading number gives 0, even a lone point. The values are exact in binary, so they can be
    // compared for equality.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12abc", 12}, {"2.50", 2.5}, {"-3", -3}, {"abc", 0}, {"", 0}, {".", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(InputQuery_LeadingNumber(c.text), c.value) << c.text;
}

using HighScores = InputTest;

TEST_F(HighScores, InsertionOrderRanksAndTheFile) {
    // The table is shared by the whole program, so the ranks below hold only from a fresh start.
    HighScore_Init();
    CallArgs("highscore_add", {"ann", 100});
    CallArgs("highscore_add", {"bea", 100});
    EXPECT_EQ(Text(Call("highscore_name", {1})), "ann");
    EXPECT_EQ(Text(Call("highscore_name", {2})), "bea") << "an equal score goes below";
    EXPECT_EQ(Number("highscore_value", {2}), 100);
    // A free rank within the table has a placeholder name, whereas ranks outside 1 to 10 give an
    // empty name and the value 0.
    EXPECT_EQ(Text(Call("highscore_name", {3})), "<nobody>");
    for (double rank : {0.0, 11.0, -4.0}) {
        EXPECT_EQ(Text(Call("highscore_name", {rank})), "") << rank;
        EXPECT_EQ(Number("highscore_value", {rank}), 0) << rank;
    }
    // Two entries and these eight fill all ten ranks.
    for (int32_t i = 0; i < 8; ++i)
        CallArgs("highscore_add", {"x", 50});
    // An equal score goes below the existing ones, which would be rank 11, so the entry is
    // dropped.
    CallArgs("highscore_add", {"late", 50});
    EXPECT_EQ(Number("highscore_value", {10}), 50);
    EXPECT_EQ(Text(Call("highscore_name", {10})), "x") << "not above the tenth: no change";

    // The new best score moves the others down one rank and pushes the last "x" out of the table.
    CallArgs("highscore_add", {"clive", 200});
    HighScore_Save();
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile("hiscore.dat", &size);
    ASSERT_NE(bytes, nullptr);
    // The first 20 bytes are copied, so the block can be freed before the comparison.
    const std::vector<uint8_t> head(bytes, bytes + 20);
    MemoryManager::Free(bytes);
    // The file starts with four letters and its own total size, low byte first. Then comes the
    // first name with its length 5 as a 32-bit number, followed by three 0xF0 bytes that fill the
    // name up to 8 bytes.
    EXPECT_EQ(head, (std::vector<uint8_t>{'H',
                                          'I',
                                          'S',
                                          'C',
                                          uint8_t(size),
                                          uint8_t(size >> 8),
                                          0,
                                          0,
                                          5,
                                          0,
                                          0,
                                          0,
                                          'c',
                                          'l',
                                          'i',
                                          'v',
                                          'e',
                                          0xF0,
                                          0xF0,
                                          0xF0}));
    // The table is emptied first, so the names checked after loading can only come from the file.
    Call("highscore_clear");
    EXPECT_EQ(Number("highscore_value", {1}), 0);
    HighScore_Load();
    EXPECT_EQ(Text(Call("highscore_name", {1})), "clive");
    // The saved order is clive, ann, bea, so the tie between ann and bea keeps its order through
    // the file.
    EXPECT_EQ(Text(Call("highscore_name", {3})), "bea");
}

} // namespace
