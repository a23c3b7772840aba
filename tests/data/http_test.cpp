// HTTP requests through their built-ins in a game loaded by the real loader, against a Python
// server on loopback: bodies, statuses, redirects, headers, bodies of every size, stalls, the
// worker limit, the HTTP events the asynchronous stage delivers, and requests still in flight
// when the game ends.
#include "platform/http/http.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/data/async/async_request.h"
#include "runner/data/async/http_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/data/builtin_fixture.h"
#include "tests/data/map_snapshot.h"
#include "tests/support/game_load.h"
#include "tests/support/program_run.h"
#include "tests/support/python_peer.h"
#include "tools/datafile/data_file_writer.h"

#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// RequestList_Deliver gets the address of this handle, and Dispatch reads the current event's map
// through it.
int32_t g_asyncLoad = -1;

// Copies of both maps of one result event. The tests look at them after Pump has returned, when
// the header map no longer exists.
struct HttpEvent {
    MapSnapshot map;
    MapSnapshot headers;
};
std::vector<HttpEvent> g_events;
// The progress reports: {content length, bytes so far}.
std::vector<std::pair<double, double>> g_progress;
// The id whose record status is noted at each event, and the notes.
int32_t g_watchedId = -1;
// Gets one entry per result event for as long as the watched record is still in RequestList, so
// its first entry belongs to the first event delivered.
std::vector<int32_t> g_watchedStatus;

// Runs inside RequestList_Deliver, with Pump holding the HTTP mutex and the data structure lock.
// It sorts each event into g_progress or g_events; only the latter counts towards the number Pump
// waits for.
void Dispatch(int32_t subtype) {
    ASSERT_EQ(subtype, 62);
    MapSnapshot map = Map_Snapshot(g_asyncLoad);
    // Progress reports come while a body arrives; only the results are kept.
    if (map.count("status") && map["status"].real == 1 && !map.count("http_status")) {
        EXPECT_EQ(map.size(), 5u);
        g_progress.emplace_back(map["contentLength"].real, map["sizeDownloaded"].real);
        return;
    }
    // The event map holds the headers as the handle of a second map, so that map has to be copied
    // here, before delivery goes on and it is freed.
    HttpEvent event{map, {}};
    if (map.count("response_headers"))
        event.headers = Map_Snapshot(static_cast<int32_t>(map["response_headers"].real));
    // The status is noted during delivery, because a look after Pump would come many passes later
    // and could not tell when the record left its waiting status.
    for (HTTP_REQ_CONTEXT* r = RequestList; r; r = r->next)
        if (r->id == g_watchedId) g_watchedStatus.push_back(r->status);
    g_events.push_back(event);
}

// The loopback server, started for each test and stopped by its pid.
class ServerProcess {
  public:
    // With "tls" the server speaks HTTPS with a certificate of its own that nothing trusts.
    bool Start(std::string* error, const char* mode = nullptr) {
        std::vector<std::string> args = {TEST_SOURCE_DIR "/http_server.py"};
        if (mode) args.push_back(mode);
        // The server prints its port as its first line. atoi turns an empty or non-numeric line
        // into 0, so a server that printed something else is reported as a failed start.
        if (!m_peer.Start(args, error)) return false;
        // A loaded machine can take seconds to start Python with its TLS module.
        m_port = std::atoi(m_peer.ReadLine(30000).c_str());
        if (m_port <= 0) *error = "the server printed no port";
        return m_port > 0;
    }
    void Stop() { m_peer.Stop(); }
    std::string Url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

  private:
    CPythonPeer m_peer;
    int32_t m_port = 0;
};

// Gives each test a loaded game, an empty request list, cleared event notes and its own server.
// The notes are globals because Dispatch is passed as a plain function, so SetUp has to reset
// them.
class HttpTest : public BuiltinTest {
  protected:
    ServerProcess server;
    HttpOptions savedOptions;

    void SetUp() override {
        BuiltinTest::SetUp();
        InitDSFunctions();
        datafile::DataFileWriter game;
        game.Header().gameName = "TestGame";
        ASSERT_TRUE(TestGame_Load(game.Build(), TestGame_FillWithoutCode));
        DS_FreeAll();
        RequestList = nullptr;
        // The first request of every test therefore gets id 0, which the tests of ids and of
        // refused URLs rely on.
        NextRequestId = 0;
        g_events.clear();
        g_progress.clear();
        g_watchedId = -1;
        g_watchedStatus.clear();
        // Bounds for the waits of the stall cases. The stall bound also runs while a reply is
        // awaited, so it leaves a loaded machine's server time to answer the cases that must
        // not stall.
        savedOptions = Http_GetOptions();
        // Starts from the current options so that only the two time limits change; TearDown puts
        // the saved set back, including after a test that changed the body limit.
        HttpOptions options = savedOptions;
        options.connectSeconds = 10;
        options.stallSeconds = 5;
        Http_SetOptions(options);
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
    }
    void TearDown() override {
        // With 0 events asked for, the count is reached at once and exactly the ten extra passes
        // run, unless the deadline comes first. Requests that have just ended are delivered while
        // the server still runs.
        Pump(0);
        server.Stop();
        Http_SetOptions(savedOptions);
        // Records that got no event in those passes are removed by hand, so the next test does not
        // start with them.
        while (RequestList)
            RequestList_Remove(RequestList);
        DS_FreeAll();
        TestGame_Unload();
        BuiltinTest::TearDown();
    }

    // Runs the asynchronous stage as the frame does until the events have come, and a few
    // stages more so that a later event would be seen.
    static void Pump(size_t events) {
        // The deadline turns a lost event into a failed size check in the calling test instead of
        // an endless loop. The count is of all events since SetUp, not of new ones: a test that
        // has seen two and wants one more calls Pump(3).
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int32_t extra = 10;
        while (std::chrono::steady_clock::now() < until && extra > 0) {
            // Ended workers are reaped before delivery, so a waiting request can take a freed
            // place before the events of the same pass are dispatched.
            Http_ReapThreads();
            {
                // The HTTP mutex is taken before the data structure lock, and the block releases
                // both before the sleep, so neither is held during the 5 ms pause.
                LockGuard http(HttpMutex_Get());
                DsLock ds;
                RequestList_Deliver(&g_asyncLoad, Dispatch);
            }
            if (g_events.size() >= events) --extra;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    double Get(const std::string& url) { return Number(Call("http_get", {&Str(url.c_str())})); }
    // Gives null for an id that is not in the list. The tests call it before their first Pump,
    // while no record has yet been delivered.
    static HTTP_REQ_CONTEXT* Record(int32_t id) {
        for (HTTP_REQ_CONTEXT* r = RequestList; r; r = r->next)
            if (r->id == id) return r;
        return nullptr;
    }
    // The event of the request id.
    static const HttpEvent* EventOf(double id) {
        for (const HttpEvent& e : g_events)
            if (e.map.at("id").real == id) return &e;
        return nullptr;
    }
};

TEST_F(HttpTest, GetDeliversTheBodyStatusAndHeadersOfTheFinalResponse) {
    double id = Get(server.Url("/redirect"));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(NextRequestId, 1);
    Pump(1);
    ASSERT_EQ(g_events.size(), 1u);
    const HttpEvent& e = g_events[0];
    EXPECT_EQ(e.map.at("id").real, id);
    // The event names the URL that was asked for, not the one the redirect led to.
    EXPECT_EQ(e.map.at("url").text, server.Url("/redirect"));
    EXPECT_EQ(e.map.at("result").text, "hello");
    EXPECT_EQ(e.map.at("http_status").real, 200);
    EXPECT_EQ(e.map.at("status").real, 0);
    // The six entries are id, url, result, http_status, status and response_headers.
    EXPECT_EQ(e.map.size(), 6u);
    // The headers of the response the redirect led to; a repeated name keeps its first value.
    EXPECT_EQ(e.headers.at("X-Test").text, "one");
    EXPECT_EQ(e.headers.at("X-Dup").text, "first");
    EXPECT_EQ(e.headers.at("Content-Length").text, "5");
    // Location belongs to the redirect response, so finding it here would mean that headers of an
    // earlier response had been mixed in.
    EXPECT_EQ(e.headers.count("Location"), 0u);
    // The header map lived for the event only.
    EXPECT_FALSE(Map_IsLive(static_cast<int32_t>(e.map.at("response_headers").real)));
    EXPECT_EQ(TakeConsole(), "");
}

// The event's status follows the body, not the HTTP code: a 404 with 8 bytes of text ends with 0,
// while a 200 or 204 with an empty body ends with -1.
TEST_F(HttpTest, StatusCodesAndBodiesOfEverySizeArriveAsTheServerSentThem) {
    struct Case {
        const char* path;
        double httpStatus;
        size_t length;
        double status;
    } cases[] = {
        {"/status/404", 404, 8, 0},
        {"/status/500", 500, 8, 0},
        {"/status/204", 204, 0, -1},
        {"/empty", 200, 0, -1},
        // Reaches the server with the space encoded.
        {"/no such page", 404, 4, 0},
        {"/large/1000000", 200, 1000000, 0},
    };
    std::vector<double> ids;
    for (const Case& c : cases)
        ids.push_back(Get(server.Url(c.path)));
    Pump(std::size(cases));
    ASSERT_EQ(g_events.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const HttpEvent* e = EventOf(ids[i]);
        ASSERT_NE(e, nullptr) << cases[i].path;
        EXPECT_EQ(e->map.at("http_status").real, cases[i].httpStatus) << cases[i].path;
        EXPECT_EQ(e->map.at("result").text.size(), cases[i].length) << cases[i].path;
        EXPECT_EQ(e->map.at("status").real, cases[i].status) << cases[i].path;
    }
    const std::string& large = EventOf(ids.back())->map.at("result").text;
    // The body repeats the alphabet, so 27 characters show the first wrap from z back to a.
    EXPECT_EQ(large.substr(0, 27), "abcdefghijklmnopqrstuvwxyza");
    // 999990 % 26 is 4, so the last ten bytes have to be "efghijklmn". A lost or doubled block
    // earlier in the body would shift them, even if the total length were right.
    EXPECT_EQ(large.substr(999990),
              std::string("abcdefghijklmnopqrstuvwxyz").substr(999990 % 26, 10));
}

TEST_F(HttpTest, FailedRequestsEndWithStatusMinusOneAndTheirErrorText) {
    HttpOptions options = Http_GetOptions();
    // The limit lies below the 300000 bytes of one case, and the endless body must cross it sooner
    // or later, so both end with the size error and not with a stall.
    options.maxBodyBytes = 200000;
    Http_SetOptions(options);
    struct Case {
        std::string url;
        // It is 200 in every case, even where no connection was made, so http_status alone does
        // not tell a script that the request failed; status does.
        double httpStatus;
        const char* error;
    } cases[] = {
        {server.Url("/stall"), 200, "HttpError:HttpSendRequest: "},
        {server.Url("/stall-body"), 200, "HttpError:InternetReadFile: "},
        {server.Url("/large/300000"), 200,
         "HttpError:InternetReadFile: Maximum file size exceeded"},
        {server.Url("/endless"), 200, "HttpError:InternetReadFile: Maximum file size exceeded"},
        // A privileged port that nothing on the test machine listens on.
        {"http://127.0.0.1:9/", 200, "HttpError:HttpSendRequest: "},
        {"http://", 200, "HttpError:InternetConnect: "},
    };
    std::vector<double> ids;
    for (const Case& c : cases)
        ids.push_back(Get(c.url));
    // The six requests fit into the eight workers and stall side by side, which keeps the whole
    // wait near one 5 second stall limit and far below Pump's 30 seconds.
    Pump(std::size(cases));
    ASSERT_EQ(g_events.size(), std::size(cases));
    std::string console = TakeConsole();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const HttpEvent* e = EventOf(ids[i]);
        ASSERT_NE(e, nullptr) << cases[i].url;
        EXPECT_EQ(e->map.at("status").real, -1) << cases[i].url;
        EXPECT_EQ(e->map.at("result").text, "") << cases[i].url;
        EXPECT_EQ(e->map.at("http_status").real, cases[i].httpStatus) << cases[i].url;
        EXPECT_NE(console.find(cases[i].error), std::string::npos) << cases[i].url;
    }
    // One line per failed request.
    size_t lines = 0;
    // Moving on by one character after each match keeps the same line from being found twice; the
    // search ends when nothing more is found.
    for (size_t at = 0; (at = console.find("HttpError:", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, std::size(cases)) << console;
    EXPECT_NE(console.find("InternetCanonicalizeUrl: "), std::string::npos) << console;
}

TEST_F(HttpTest, ABodyThatStallsReportsProgressWithWhatArrived) {
    Get(server.Url("/stall-body"));
    Pump(1);
    ASSERT_EQ(g_events.size(), 1u);
    // Calling back() on an empty vector is undefined, so the test has to stop here if no report
    // came.
    ASSERT_FALSE(g_progress.empty());
    // The server announces 100 bytes and sends 10 before it stalls. The last report keeps both
    // numbers, although the request itself then ends as failed.
    EXPECT_EQ(g_progress.back(), std::make_pair(100.0, 10.0));
}

TEST_F(HttpTest, AServerCertificateThatIsNotTrustedEndsTheRequest) {
    // A second server beside the fixture's own, which speaks plain HTTP.
    ServerProcess tls;
    std::string error;
    ASSERT_TRUE(tls.Start(&error, "tls")) << error;
    double id = Get(tls.Url("/text", "https"));
    Pump(1);
    // Stopped before the first ASSERT on the events, since a failing ASSERT returns from the test
    // at once.
    tls.Stop();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].map.at("id").real, id);
    EXPECT_EQ(g_events[0].map.at("status").real, -1);
    // The whole line is compared, so a send that failed for another reason, such as a refused
    // connection, does not pass as a certificate error.
    EXPECT_EQ(TakeConsole(),
              "HttpError:HttpSendRequest: SSL certificate problem: self-signed certificate\n");
}

TEST_F(HttpTest, TheNinthRequestWaitsForAFreeWorkerAndStartsInTheFrameOneEnds) {
    std::vector<double> ids;
    for (int32_t i = 0; i < 9; ++i)
        ids.push_back(Get(server.Url("/slow")));
    // Checked before any Pump, so these records have not been delivered yet. Status 9 marks a
    // request that has no worker; the first eight must not show it.
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_NE(Record(static_cast<int32_t>(ids[size_t(i)]))->status, 9);
    ASSERT_NE(Record(static_cast<int32_t>(ids[8])), nullptr);
    EXPECT_EQ(Record(static_cast<int32_t>(ids[8]))->status, 9);
    // Set before Pump, as Dispatch takes its notes only while events are being delivered.
    g_watchedId = static_cast<int32_t>(ids[8]);
    Pump(9);
    ASSERT_EQ(g_events.size(), 9u);
    // At the first event the ninth had already left its waiting status.
    ASSERT_FALSE(g_watchedStatus.empty());
    // Pump reaps before it delivers, so the place of the first finished worker has gone to the
    // ninth request by the time that worker's own event is dispatched.
    EXPECT_NE(g_watchedStatus[0], 9);
    for (double id : ids) {
        ASSERT_NE(EventOf(id), nullptr);
        EXPECT_EQ(EventOf(id)->map.at("result").text, "slow");
    }
}

TEST_F(HttpTest, PostAndRequestSendTheirMethodHeadersAndBody) {
    double post =
        Number(Call("http_post_string", {&Str(server.Url("/echo").c_str()), &Str("a=1&b=2")}));
    // content-length in lower case cuts a 100-byte buffer body to 10 bytes and is written as
    // given; "Content-Length" is written with the length sent.
    auto lower = Call("ds_map_create", {});
    Call("ds_map_add", {&lower->v, &Str("content-length"), &Str("10")});
    Call("ds_map_add", {&lower->v, &Str("X-Extra"), &Str("yes")});
    // The value is a number here, unlike the text in the other map, and has to reach the server as
    // "10".
    auto exact = Call("ds_map_create", {});
    Call("ds_map_add", {&exact->v, &Str("Content-Length"), &Real(10)});
    auto buffer = Call("buffer_create", {&Real(100), &Real(1), &Real(1)});
    std::string hundred;
    for (int32_t i = 0; i < 100; ++i)
        hundred += static_cast<char>('0' + i % 10);
    Call("buffer_write", {&buffer->v, &Real(11), &Str(hundred.c_str())});
    // Writing has moved the position to the end of the data, so it is set back to 0. Both requests
    // then send this one buffer, and the expected bodies start at its first digit.
    Call("buffer_seek", {&buffer->v, &Real(0), &Real(0)});
    double put = Number(Call(
        "http_request", {&Str(server.Url("/echo").c_str()), &Str("PUT"), &lower->v, &buffer->v}));
    double exactPost = Number(Call(
        "http_request", {&Str(server.Url("/echo").c_str()), &Str("POST"), &exact->v, &buffer->v}));
    // A map argument of -1 means no headers of the caller's own, and a string is sent as the body
    // in place of a buffer.
    double text = Number(Call("http_request", {&Str(server.Url("/echo").c_str()), &Str("DELETE"),
                                               &Real(-1), &Str("plain body")}));
    Pump(4);
    ASSERT_EQ(g_events.size(), 4u);
    // The echo answers with the method on the first line, one line per header, an empty line and
    // then the body, so the checks below read what the server really received.
    auto body = [](double id) { return EventOf(id)->map.at("result").text; };
    auto has = [](const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    };
    std::string p = body(post);
    EXPECT_EQ(p.substr(0, 5), "POST\n");
    EXPECT_TRUE(has(p, "Content-Type: application/x-www-form-urlencoded\n")) << p;
    EXPECT_TRUE(has(p, "User-Agent: Ludoforge HTTP\n")) << p;
    // Nine characters are the two line breaks and the 7 bytes of "a=1&b=2". Comparing the end of
    // the text also shows that nothing was sent after the body.
    EXPECT_EQ(p.substr(p.size() - 9), "\n\na=1&b=2");

    std::string u = body(put);
    EXPECT_EQ(u.substr(0, 4), "PUT\n");
    EXPECT_TRUE(has(u, "content-length: 10\n")) << u;
    EXPECT_TRUE(has(u, "X-Extra: yes\n")) << u;
    // Two line breaks and ten digits make 12 characters; had all 100 bytes been sent, the empty
    // line would not stand directly before the last ten.
    EXPECT_EQ(u.substr(u.size() - 12), "\n\n0123456789");

    std::string x = body(exactPost);
    EXPECT_TRUE(has(x, "Content-Length: 10\n")) << x;
    EXPECT_EQ(x.substr(x.size() - 12), "\n\n0123456789");

    std::string t = body(text);
    EXPECT_EQ(t.substr(0, 7), "DELETE\n");
    EXPECT_EQ(t.substr(t.size() - 12), "\n\nplain body");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(HttpTest, AnEmptyBufferReceivesTheBodyAtItsPosition) {
    // Created with 4 bytes and nothing written, so it has to grow to take the 1000 bytes of the
    // answer.
    auto buffer = Call("buffer_create", {&Real(4), &Real(1), &Real(1)});
    double id = Number(Call("http_request", {&Str(server.Url("/large/1000").c_str()), &Str("GET"),
                                             &Real(-1), &buffer->v}));
    IBuffer* b = Buffer_Get(static_cast<int32_t>(buffer->v.v32));
    ASSERT_NE(b, nullptr);
    // The request holds a reference while it is in flight, and the count is back at 0 once the
    // event has been delivered.
    EXPECT_EQ(b->refCount, 1);
    Pump(1);
    ASSERT_EQ(g_events.size(), 1u);
    const MapSnapshot& m = g_events[0].map;
    EXPECT_EQ(m.at("id").real, id);
    // With a buffer as the target, result is the number of bytes received and not the body's text.
    EXPECT_EQ(m.at("result").real, 1000);
    EXPECT_EQ(m.at("contentLength").real, 1000);
    EXPECT_EQ(m.at("sizeDownloaded").real, 1000);
    EXPECT_EQ(m.at("status").real, 0);
    EXPECT_EQ(m.at("http_status").real, 200);
    EXPECT_EQ(b->refCount, 0);
    EXPECT_EQ(b->position, 1000);
    // 990 % 26 is 2, so the last ten bytes start at 'c'.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b->data) + 990, 10), "cdefghijkl");
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(HttpTest, GetFileWritesTheBodyAndAFailedDownloadAnEmptyFile) {
    double good =
        Number(Call("http_get_file", {&Str(server.Url("/text").c_str()), &Str("dl/a.txt")}));
    double bad = Number(Call("http_get_file", {&Str("http://127.0.0.1:9/"), &Str("dl/b.txt")}));
    Pump(2);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(ReadFile(SaveFolder() + "dl/a.txt"), "hello");
    // For a download to a file, result is the full path in the save folder, not the content.
    EXPECT_EQ(EventOf(good)->map.at("result").text, SaveFolder() + "dl/a.txt");
    EXPECT_EQ(EventOf(good)->map.at("status").real, 0);
    EXPECT_EQ(ReadFile(SaveFolder() + "dl/b.txt"), "");
    // Nothing answers on that port, yet the event reports 0: unlike http_get, a download that
    // fails to connect does not show it in status.
    EXPECT_EQ(EventOf(bad)->map.at("status").real, 0);
    // A name that leaves the save area is not written.
    double outside = Number(Call(
        "http_get_file", {&Str(server.Url("/text").c_str()), &Str((Outside() + "x.txt").c_str())}));
    // The two earlier events are still in g_events, so waiting for the third means asking for
    // three.
    Pump(3);
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(EventOf(outside)->map.at("status").real, -1);
    EXPECT_FALSE(Exists(Outside() + "x.txt"));
}

TEST_F(HttpTest, OnlyHttpAndHttpsUrlsStartARequest) {
    for (const char* url :
         {"ftp://127.0.0.1/", "HTTP://127.0.0.1/", "file:///etc/hostname", "127.0.0.1/", ""}) {
        EXPECT_EQ(Get(url), -1) << url;
        EXPECT_EQ(Number(Call("http_post_string", {&Str(url), &Str("x")})), -1) << url;
    }
    EXPECT_EQ(NextRequestId, 0);
    EXPECT_EQ(RequestList, nullptr);
    auto origin = Call("http_get_request_crossorigin", {});
    EXPECT_EQ(TextOf(&origin->v), "");
    EXPECT_EQ(origin->v.Kind(), VALUE_STRING);
    Call("http_set_request_crossorigin", {&Str("use-credentials")});
    // Ten passes with no event show that the refused calls queued nothing.
    Pump(0);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(TakeError(), "");
}

TEST_F(HttpTest, InALiveWallpaperEveryHttpBuiltinRaisesItsError) {
    g_RunnerSettings.wallpaper = true;
    // The argument lists below hold plain pointers into these values, so the values have to
    // outlive the loop. The URL is a working one, which leaves the wallpaper setting as the only
    // reason for an error.
    TV url = Str(server.Url("/echo").c_str());
    TV text = Str("x");
    TV method = Str("GET");
    TV none = Real(-1);
    struct Case {
        const char* name;
        std::vector<RValue*> args;
    } cases[] = {
        {"http_get", {&url.v}},
        {"http_get_file", {&url.v, &text.v}},
        {"http_post_string", {&url.v, &text.v}},
        {"http_request", {&url.v, &method.v, &none.v, &text.v}},
        {"http_get_request_crossorigin", {}},
        {"http_set_request_crossorigin", {&text.v}},
    };
    for (Case& c : cases) {
        Call(c.name, c.args);
        EXPECT_EQ(TakeError(),
                  std::string("Error :: ") + c.name + " invalid in a Live Wallpaper\n");
    }
    // The setting is global and SetUp does not reset it, so it has to be cleared before the next
    // test makes requests.
    g_RunnerSettings.wallpaper = false;
    EXPECT_EQ(RequestList, nullptr);
}

TEST_F(HttpTest, WorkersLeftAtShutDownFreeTheirPlacesForTheNextPass) {
    for (int32_t i = 0; i < HTTP_MAX_THREADS; ++i)
        Get(server.Url("/stall"));
    // All the workers are still waiting for the stalling server at this point, yet the list has to
    // be empty as soon as the call returns.
    File_Shutdown();
    EXPECT_EQ(RequestList, nullptr);
    // The next pass starts all its requests at once, and they complete.
    std::vector<double> ids;
    for (int32_t i = 0; i < HTTP_MAX_THREADS; ++i)
        ids.push_back(Get(server.Url("/text")));
    // Looked at before Pump reaps anything: a place still held by a worker of the first round
    // would leave one of these requests waiting.
    for (double id : ids)
        EXPECT_NE(Record(static_cast<int32_t>(id))->status, REQUEST_WAITING_GET) << id;
    Pump(ids.size());
    ASSERT_EQ(g_events.size(), ids.size());
    for (double id : ids)
        EXPECT_EQ(EventOf(id)->map.at("result").text, "hello");
}

// The child program ends while its request waits on the stalling server.
TEST_F(HttpTest, AGameThatEndsWithARequestInFlightEndsCleanly) {
    // The child reads the address from its environment, so it is set before the start and removed
    // afterwards. This test's server has to stay up for as long as the child runs.
    setenv("HTTP_STALL_URL", server.Url("/stall").c_str(), 1);
    std::string output, error;
    const bool ended = Program_Run(HTTP_SHUTDOWN_CHILD, {}, &output, &error);
    unsetenv("HTTP_STALL_URL");
    EXPECT_TRUE(ended) << error << "\n" << output;
    // A test program that matched no test would also exit with success, so the summary line is
    // checked as well.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

// The program's tests run with an HTTP layer that cannot be opened; a caller's user data that no
// clean-up took back fails it at exit under the leak check.
TEST(HttpLayerClosed, RequestsThatCannotBeMadeHandBackWhatTheirCallersGave) {
    // This needs a program of its own, because the child defines Http_Open and the other layer
    // functions itself, and they cannot be linked beside the real ones used here. It needs no
    // server, hence no fixture.
    std::string output, error;
    EXPECT_TRUE(Program_Run(HTTP_CLOSED_CHILD, {}, &output, &error)) << error << "\n" << output;
    EXPECT_NE(output.find("[  PASSED  ] 2 tests."), std::string::npos) << output;
}

} // namespace
