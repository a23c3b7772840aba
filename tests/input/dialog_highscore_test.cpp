// Dialogs without a window system answer as cancelled, blocking and asynchronous; high scores
// keep their order and their file.
#include "tests/input/input_fixture.h"

#include "runner/core/high_score.h"
#include "runner/core/memory_manager.h"
#include "runner/data/load_save.h"
#include "runner/input/input_query.h"
#include "runner/run/runner_settings.h"

namespace {

using Dialogs = InputTest;

TEST_F(Dialogs, HeadlessAnswersAreCancelled) {
    g_RunnerSettings.headless = true;
    EXPECT_EQ(Text(CallArgs("get_string", {"Name?", ""})), "") << "Cancel: an empty text";
    EXPECT_EQ(CallArgs("get_integer", {"Count?", 2.5})->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Number("show_question", {1}), 0);

    // Two requests: the second waits for the first one's delivery, ids in call order.
    const double question = Number("show_question_async", {1});
    const double text = CallArgs("get_string_async", {"Prompt", 7})->val;
    EXPECT_LT(question, text);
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
    EXPECT_EQ(answer[0].second["password"].text, "");
    EXPECT_EQ(runner.text.find("secret"), std::string::npos) << "the password is never logged";
}

TEST_F(Dialogs, LoginAnswersSplitAtTheUserName) {
    const struct {
        const char* text;
        int32_t userLength;
        double status;
        const char* user;
        const char* password;
    } cases[] = {{"bob#pw", 3, 4, "bob", "pw"}, {"#pw", 0, 0, "", "pw"}, {"", 0, 0, "", ""}};
    for (const auto& c : cases) {
        g_RunnerSettings.headless = true;
        const int32_t id = InputQuery_LoginAsync("u", "p");
        TakeAsync();
        // A completed request answered again is gone: the completion is ignored.
        std::string text = c.text;
        InputQuery_CompleteLogin(id, c.userLength, text);
        auto request = new DIALOG_REQ_CONTEXT(DIALOG_LOGIN, "u", "p", nullptr);
        text = c.text;
        InputQuery_CompleteLogin(request->id, c.userLength, text);
        auto delivered = TakeAsync();
        ASSERT_EQ(delivered.size(), 1u) << c.text;
        EXPECT_EQ(delivered[0].second["status"].real, c.status) << c.text;
        EXPECT_EQ(delivered[0].second["username"].text, c.user) << c.text;
        EXPECT_EQ(delivered[0].second["password"].text, c.password) << c.text;
    }
}

TEST(InputQuery, LeadingNumbers) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12abc", 12}, {"2.50", 2.5}, {"-3", -3}, {"abc", 0}, {"", 0}, {".", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(InputQuery_LeadingNumber(c.text), c.value) << c.text;
}

using HighScores = InputTest;

TEST_F(HighScores, InsertionOrderRanksAndTheFile) {
    HighScore_Init();
    CallArgs("highscore_add", {"ann", 100});
    CallArgs("highscore_add", {"bea", 100});
    EXPECT_EQ(Text(Call("highscore_name", {1})), "ann");
    EXPECT_EQ(Text(Call("highscore_name", {2})), "bea") << "an equal score goes below";
    EXPECT_EQ(Number("highscore_value", {2}), 100);
    EXPECT_EQ(Text(Call("highscore_name", {3})), "<nobody>");
    for (double rank : {0.0, 11.0, -4.0}) {
        EXPECT_EQ(Text(Call("highscore_name", {rank})), "") << rank;
        EXPECT_EQ(Number("highscore_value", {rank}), 0) << rank;
    }
    for (int32_t i = 0; i < 8; ++i)
        CallArgs("highscore_add", {"x", 50});
    CallArgs("highscore_add", {"late", 50});
    EXPECT_EQ(Number("highscore_value", {10}), 50);
    EXPECT_EQ(Text(Call("highscore_name", {10})), "x") << "not above the tenth: no change";

    CallArgs("highscore_add", {"clive", 200});
    HighScore_Save();
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile("hiscore.dat", &size);
    ASSERT_NE(bytes, nullptr);
    const std::vector<uint8_t> head(bytes, bytes + 20);
    MemoryManager::Free(bytes);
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
    Call("highscore_clear");
    EXPECT_EQ(Number("highscore_value", {1}), 0);
    HighScore_Load();
    EXPECT_EQ(Text(Call("highscore_name", {1})), "clive");
    EXPECT_EQ(Text(Call("highscore_name", {3})), "bea");
}

} // namespace
