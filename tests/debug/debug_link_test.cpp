// The debugger link end to end: the runner runs a bytecode game with the link open on loopback
// and debug_tool.py, a tool of its own, drives it (pause, breakpoints, reads, malformed frames);
// dialog_tool.py stays connected while the game waits in a modal dialog on an X server.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/run/e2e/e2e_process.h"
#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"

namespace {

// The object keeps counting; its create event fills one container of each kind, an array, a
// buffer and a surface.
constexpr const char* kCode = R"(
.code lfc_Script_scr_tick args=0
.script lfc_Script_scr_tick
  push.v global.ticks
  pushi.e 1
  add.i.v
  pop.v.v global.ticks
  exit.i

.code lfc_Object_obj_main_Create_0
  pushi.e 0
  pop.v.i global.ticks
  call.i ds_list_create 0
  pop.v.v global.lst
  push.d 30
  conv.d.v
  push.v global.lst
  call.i ds_list_add 2
  popz.v
  call.i ds_map_create 0
  pop.v.v global.mp
  push.d 7
  conv.d.v
  push.s "k"
  conv.s.v
  push.v global.mp
  call.i ds_map_add 3
  popz.v
  push.d 20
  conv.d.v
  push.d 20
  conv.d.v
  call.i ds_grid_create 2
  pop.v.v global.grd
  push.d 9
  conv.d.v
  push.d 3
  conv.d.v
  call.i array_create 2
  pop.v.v global.arr
  push.d 1
  conv.d.v
  push.d 1
  conv.d.v
  push.d 3000
  conv.d.v
  call.i buffer_create 3
  pop.v.v global.buf
  push.d 2
  conv.d.v
  push.d 4
  conv.d.v
  call.i surface_create 2
  pop.v.v global.srf
  exit.i

.code lfc_Object_obj_main_Step_0
  call.i lfc_Script_scr_tick 0
  popz.v
  exit.i
)";

std::vector<uint8_t> BuildGame() {
    datafile::DataFileWriter w;
    w.Header().gameName = "DebugLinkGame";
    w.Header().gameSpeed = 60.0f;
    w.Header().roomOrder = {0};
    datafile::Assemble(w, kCode);
    datafile::ObjectRecord main;
    main.name = "obj_main";
    main.events = {{0, 0, 1}, {3, 0, 2}};
    w.AddObject(main);
    datafile::RoomRecord room;
    room.name = "rm_main";
    room.format = 1;
    datafile::RoomInstance placed;
    placed.object = 0;
    placed.id = 100001;
    room.instances = {placed};
    w.AddRoom(room);
    return w.Build();
}

void Put(std::string& out, uint32_t word) {
    out.append(reinterpret_cast<const char*>(&word), 4);
}

// The debug file of the game: scr_tick (code row 0) has a source text of four lines, one per
// statement, and the line table that maps its instructions to them.
std::string BuildDebugFile() {
    const std::string source = "a\nb\nc\nd";
    std::string dbgi, scpt, body;
    // Offsets inside the file: the head (8), the DBGI chunk head (8) and its 16 bytes, the SCPT
    // chunk head (8) and its 8 bytes, the BODY chunk head (8); then the line table, the source
    // record and the text.
    const uint32_t table = 8 + 8 + 16 + 8 + 8 + 8;
    const uint32_t record = table + 4 + 4 * 8;
    const uint32_t text = record + 4;
    Put(dbgi, 1);
    Put(dbgi, 0);
    Put(dbgi, 1);
    Put(dbgi, table);
    Put(scpt, 1);
    Put(scpt, record);
    Put(body, 8);
    for (uint32_t pair : {0u, 0u, 8u, 2u, 16u, 4u, 24u, 6u})
        Put(body, pair);
    Put(body, text);
    body += source;
    body += '\0';
    std::string chunks = "DBGI";
    Put(chunks, uint32_t(dbgi.size()));
    chunks += dbgi + "SCPT";
    Put(chunks, uint32_t(scpt.size()));
    chunks += scpt + "BODY";
    Put(chunks, uint32_t(body.size()));
    chunks += body;
    std::string file = "FORM";
    Put(file, uint32_t(chunks.size()));
    return file + chunks;
}

int32_t FreePort() {
    const int fd = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin6_port);
}

std::string RunTool(const std::string& folder, int32_t port, const char* tool = "debug_tool.py") {
    const std::string command = std::string(PYTHON3_EXECUTABLE) + " " + TEST_SOURCE_DIR + "/" +
                                tool + " " + RUNNER_EXECUTABLE + " " + folder + " " +
                                std::to_string(port) + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[512];
        while (size_t n = fread(chunk, 1, sizeof chunk, pipe))
            output.append(chunk, n);
        pclose(pipe);
    }
    return output;
}

TEST(DebugLink, AToolOnLoopbackPausesBreaksReadsAndSurvivesMalformedFrames) {
    E2EFolder folder;
    const std::vector<uint8_t> file = BuildGame();
    std::ofstream(folder.Path() + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::ofstream(folder.Path() + "/game.vvdebug", std::ios::binary) << BuildDebugFile();
    const std::string output = RunTool(folder.Path(), FreePort());
    EXPECT_EQ(output.find("FAIL"), std::string::npos) << output;
    for (const char* fact : {"PASS handshake",
                             "PASS ping",
                             "PASS game data",
                             "PASS status",
                             "PASS pause",
                             "PASS resume",
                             "PASS breakpoint",
                             "PASS paused state",
                             "PASS call stack",
                             "PASS watches",
                             "PASS step into",
                             "PASS step over",
                             "PASS instances",
                             "PASS arrays",
                             "PASS objects",
                             "PASS containers",
                             "PASS store",
                             "PASS buffers",
                             "PASS texture pixels",
                             "PASS gpu state",
                             "PASS batch",
                             "PASS clear breakpoint",
                             "PASS conditions",
                             "PASS malformed",
                             "PASS done"})
        EXPECT_NE(output.find(fact), std::string::npos) << fact << "\n" << output;
}

// Once the tool has stored 1 into the game's list, the next step asks for a text in a dialog
// of its own, then prints the answer.
constexpr const char* kDialogCode = R"(
.code lfc_Object_obj_main_Create_0
  call.i ds_list_create 0
  pop.v.v global.lst
  push.d 0
  conv.d.v
  push.v global.lst
  call.i ds_list_add 2
  popz.v
  exit.i

.code lfc_Object_obj_main_Step_0
  push.d 0
  conv.d.v
  push.v global.lst
  call.i ds_list_find_value 2
  push.d 1
  set.d.v eq
  bf done
  push.d 2
  conv.d.v
  push.d 0
  conv.d.v
  push.v global.lst
  call.i ds_list_replace 3
  popz.v
  push.s "answered"
  conv.s.v
  push.s "Served while open"
  conv.s.v
  call.i get_string 2
  call.i show_debug_message 1
  popz.v
done:
  exit.i
)";

TEST(DebugLink, AToolIsAnsweredWhileTheGameShowsAModalDialog) {
    datafile::DataFileWriter w;
    w.Header().gameName = w.Header().displayName = "DialogGame";
    w.Header().gameSpeed = 60.0f;
    w.Header().roomOrder = {0};
    datafile::Assemble(w, kDialogCode);
    datafile::ObjectRecord main;
    main.name = "obj_main";
    main.events = {{0, 0, 0}, {3, 0, 1}};
    w.AddObject(main);
    datafile::RoomRecord room;
    room.name = "rm_main";
    room.format = 1;
    datafile::RoomInstance placed;
    placed.object = 0;
    placed.id = 100001;
    room.instances = {placed};
    w.AddRoom(room);
    const std::vector<uint8_t> file = w.Build();
    E2EFolder folder;
    std::ofstream(folder.Path() + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    const std::string output = RunTool(folder.Path(), FreePort(), "dialog_tool.py");
    EXPECT_EQ(output.find("FAIL"), std::string::npos) << output;
    for (const char* fact :
         {"PASS handshake", "PASS store", "PASS dialog open", "PASS answered while open",
          "PASS dialog closed", "PASS answer", "PASS done"})
        EXPECT_NE(output.find(fact), std::string::npos) << fact << "\n" << output;
}

} // namespace
