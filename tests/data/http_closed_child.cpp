// A test program whose HTTP layer cannot be opened: the request functions then make no record,
// and whatever their callers handed over comes back through the clean-up. Run by data_tests;
// under LeakSanitizer a user datum that is never handed back fails the run at exit.
#include "platform/http/http.h"
#include "runner/data/async/async_request.h"
#include "runner/data/async/http_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "tests/data/builtin_fixture.h"
#include "tests/support/game_load.h"
#include "tools/datafile/data_file_writer.h"

#include <cstring>
#include <string>

// The layer's double: it never opens, and nothing past the opening is reached.
bool Http_Open(std::string* error) {
    *error = "the layer is closed";
    return false;
}
HttpOptions Http_GetOptions() {
    return HttpOptions();
}
void Http_SetOptions(const HttpOptions&) {}
bool Http_CrackUrl(const char*, HttpUrlParts*, std::string* error) {
    *error = "the layer is closed";
    return false;
}
HttpOutcome Http_Perform(const HttpRequestSpec&, HttpResponseSink*, std::string* error) {
    *error = "the layer is closed";
    return HTTP_FAILED_SEND;
}

namespace {

// A caller's record, as a sprite download or an extension hands one over.
struct CallerRecord {
    std::string* log;
};

void CountingCleanup(HTTP_REQ_CONTEXT* request) {
    auto* record = static_cast<CallerRecord*>(request->userData);
    *record->log += std::string(request->url) + " id " + std::to_string(request->id) + "; ";
    delete record;
}

int32_t NeverProcessed(HTTP_REQ_CONTEXT*, void*, int32_t*) {
    ADD_FAILURE() << "no request was made";
    return 0;
}

class HttpLayerClosed : public BuiltinTest {
  protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        datafile::DataFileWriter game;
        game.Header().gameName = "TestGame";
        ASSERT_TRUE(TestGame_Load(game.Build(), TestGame_FillWithoutCode));
        RequestList = nullptr;
        NextRequestId = 7;
    }
    void TearDown() override {
        TestGame_Unload();
        BuiltinTest::TearDown();
    }
};

TEST_F(HttpLayerClosed, EachRequestFunctionHandsItsUserDataToTheCleanUp) {
    std::string log;
    const uint8_t body[] = {1, 2, 3};
    Http_Get("http://a/", NeverProcessed, CountingCleanup, new CallerRecord{&log});
    Http_Post("http://b/", "x=1", NeverProcessed, CountingCleanup, new CallerRecord{&log});
    Http_Request("http://c/", "PUT", "", body, NeverProcessed, CountingCleanup,
                 new CallerRecord{&log}, 3, false);
    // Without a clean-up there is nothing to hand back.
    Http_Get("http://d/", NeverProcessed, nullptr, nullptr);
    EXPECT_EQ(log, "http://a/ id 7; http://b/ id 7; http://c/ id 7; ");
    EXPECT_EQ(RequestList, nullptr);
    EXPECT_EQ(NextRequestId, 7);
    std::string lines;
    for (int i = 0; i < 4; ++i)
        lines += "InternetOpen: the layer is closed\n";
    EXPECT_EQ(TakeConsole(), lines);
}

TEST_F(HttpLayerClosed, BuiltInsReturnTheirIdAndKeepNothingBack) {
    EXPECT_EQ(Number(Call("http_get_file", {&Str("http://a/f"), &Str("dl/f.txt")})), 7);
    auto buffer = Call("buffer_create", {&Real(4), &Real(1), &Real(1)});
    EXPECT_EQ(Number(Call("http_request", {&Str("http://a/b"), &Str("GET"), &Real(-1),
                                           &buffer->v})),
              7);
    EXPECT_EQ(Buffer_Get(buffer->v.v32)->refCount, 0);
    Call("buffer_delete", {&buffer->v});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Buffer_Get(buffer->v.v32), nullptr);
    EXPECT_EQ(RequestList, nullptr);
}

} // namespace
