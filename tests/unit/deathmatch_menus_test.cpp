// The DeathMatch screens on the shipped menu files, headless: clicks lead
// from the character selection through hosting and joining and back, the
// match time keeps to its range, typing in the dialogs keeps to each box's
// limit and Enter and Back commit or keep what they should, the internet
// list shows the master server's records newest first and joins the one
// chosen, and the host and join starters fill the game set-up.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Font.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Listbox.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "Engine/ui/Textbox.h"
#include "FrontEnd/DeathMatchMenus.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/world/World.h"
#include "Network/MasterServer.h"
#include "Platform/net.h"
#include "support/content_fixture.h"
#include "unit/support/frontend_fixture.h"
#include "unit/support/text_fit.h"

namespace fs = std::filesystem;

namespace {

// A master server on 127.0.0.1 that answers one list request with `reply`.
class OneListServer {
 public:
  // The listener binds loopback port 0 so the system picks a free port. `port` stays 0 if binding,
  // listening or reading the address back fails, which the tests catch with
  // `ASSERT_GT(master.port, 0)`. By the time this body runs, `listen` is already open, because
  // members start in declaration order. The thread starts last, so `Serve` never sees a half-built
  // server.
  explicit OneListServer(std::string reply) : reply(std::move(reply)) {
    NetAddress at{};
    if (NetBind(listen, NetAddress{kNetLoopback, 0}) && NetListen(listen, 1) && NetLocalAddress(listen, &at))
      port = at.port;
    NetSetReceiveTimeout(listen, 5000);
    worker = std::thread([this] { Serve(); });
  }
  // The join comes before the close, so `Serve` has finished with `listen` before it is closed. A
  // test therefore reads the list box only after this object's scope ends, when the reply has been
  // sent.
  ~OneListServer() {
    worker.join();
    NetClose(listen);
  }

  i32 port = 0;

 private:
  // Serves exactly one connection. It accepts, reads the request, answers with an HTTP/1.0 200
  // header and the canned `reply` whatever was asked, then shuts the socket down so the client
  // sees the end of the body. If the accept gives `kNoSocket`, nothing is answered and the menus'
  // request gets no list.
  void Serve() {
    NetAddress peer{};
    NetSocket s = NetAccept(listen, &peer);
    if (s == kNoSocket) return;
    NetSetReceiveTimeout(s, 5000);
    std::string request;
    char buffer[512];
    // The read goes on until the request names `action=list` and ends in CRLF. Thanks to `||`
    // short-circuiting, `substr` is only reached once "action=list" was found, so the request then
    // has at least 11 characters and `size() - 2` cannot wrap.
    while (request.find("action=list") == std::string::npos || request.substr(request.size() - 2) != "\r\n") {
      const i32 n = NetRecv(s, buffer, sizeof buffer);
      // A closed connection, an error or the 5000 ms receive timeout ends the read. The reply is
      // still sent.
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    // The empty line after the status line ends the headers, so everything after it is the body of
    // records.
    const std::string answer = "HTTP/1.0 200 OK\r\n\r\n" + reply;
    NetSendAll(s, answer.data(), static_cast<u32>(answer.size()), 2000);
    NetShutdown(s);
    NetClose(s);
  }

  std::string reply;
  NetSocket listen = NetOpenTcp();
  std::thread worker;
};

std::string Record(int id, const char *name, const char *ip, int players, const char *map, int port, int maxPlayers) {
  return "ID=" + std::to_string(id) + "\nServerName=" + name + "\nIPAddress=" + ip + "\nIPName=host\nPlayers=" +
         std::to_string(players) + "\nMap=" + map + "\nPort=" + std::to_string(port) + "\nComment=" +
         kMasterServerVersion + "\nLastlogin=2026-12-12 12:00:00\nMaxPlayers=" + std::to_string(maxPlayers) + "\n";
}

// Runs the front end headless, with the input system switched on so typed characters reach the
// dialogs.
class DeathMatchMenus : public fixture::FrontEndFixture {
 protected:
  DeathMatchMenus() : FrontEndFixture("deathmatch_menus_test", {.input = true}) {}

  void TearDown() override {
    // Clears the master server address so a later test does not inherit a loopback port from this
    // one.
    SetMasterServer(nullptr, 0);
    FrontEndFixture::TearDown();
  }

  // Typed text as the menu frame hands it on; '\b' is backspace.
  void Type(const std::string &text) {
    // Each character goes in as a typed key; backspace is byte 8. `ReadTypedText` then hands the
    // queued text to whichever text box is active, just as a menu frame would.
    for (char c : text) input.OnChar(static_cast<u8>(c));
    ReadTypedText(MenuInput{});
  }

  // The first chain's buttons by default.
  using FrontEndFixture::Face;
  using FrontEndFixture::Label;
  // These overloads point at chain 1, where the full screens live. Chain 2 holds the dialogs and
  // side panels, so those still need the three-argument forms.
  std::string Label(const char *menuName, const char *itemName) { return Label(1, menuName, itemName); }
  std::string Face(const char *menuName, const char *itemName) { return Face(1, menuName, itemName); }

  // Menu steps until the master server's answer is in the list box; the
  // worker thread gets a wall-clock minute, however busy the machine.
  void AwaitServerList() {
    // The last `MenuFrame` runs after the wait ends, whether the list arrived or the minute ran
    // out. A frame is needed to move a just-finished answer into the list box.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (IsServerListPending() && std::chrono::steady_clock::now() < end) {
      MenuFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MenuFrame();
  }

  std::string BoxText(const char *dialog) {
    Ctextbox *box = GetMenu2Textbox(dialog, "Textbox");
    // An absent box yields a string no real buffer holds, so a wrong dialog name fails the
    // comparison instead of dereferencing null.
    return box ? box->GetBuffer() : "<no box>";
  }

  // From the main menu to the host options.
  void OpenHostOptions() {
    Click(1, "MainMenu", "DeathMatch");
    Click(1, "Character", "SelectChar");
    Click(1, "DeathMatchHostJoin", "HostOpt");
  }
};

// Walks a table of clicks. After each one it checks which menus must be up and which down on each
// chain. `Mask2` is the backdrop that stays up behind the DeathMatch screens.
TEST_F(DeathMatchMenus, ClicksLeadThroughEveryScreenAndBackToTheCharacterSelection) {
  Click(1, "MainMenu", "DeathMatch");
  EXPECT_EQ(data->gameMode, kModeDeathMatch);
  EXPECT_TRUE(Shown(1, "Character"));
  struct Step {
    int chain;
    const char *menu;
    const char *item;
    std::vector<std::pair<int, const char *>> shown;
    std::vector<std::pair<int, const char *>> hidden;
  };
  const Step steps[] = {
      {1, "Character", "SelectChar", {{1, "DeathMatchHostJoin"}, {1, "Mask2"}},
       {{1, "Character"}, {1, "CourseSelect"}}},
      {1, "DeathMatchHostJoin", "HostOpt",
       {{1, "DeathMatchHostOpt"}, {2, "MultiSelectPanel"}, {2, "CourseSelectTop"}, {1, "Mask2"}},
       {{1, "DeathMatchHostJoin"}}},
      {1, "DeathMatchHostOpt", "BackFromHostOpt", {{1, "DeathMatchHostJoin"}},
       {{1, "DeathMatchHostOpt"}, {2, "MultiSelectPanel"}, {2, "CourseSelectTop"}}},
      {1, "DeathMatchHostJoin", "JoinOpt", {{1, "DeathMatchJoinOpt"}}, {{1, "DeathMatchHostJoin"}}},
      {1, "DeathMatchJoinOpt", "TCPOpt", {{1, "DeathMatchTCPOpt"}}, {{1, "DeathMatchJoinOpt"}}},
      {1, "DeathMatchTCPOpt", "BackFromTCPOpt", {{1, "DeathMatchJoinOpt"}}, {{1, "DeathMatchTCPOpt"}}},
      {1, "DeathMatchJoinOpt", "InternetOpt", {{1, "InternetServer"}, {1, "Mask2"}}, {{1, "DeathMatchJoinOpt"}}},
      {1, "InternetServer", "BackFromCustom", {{1, "DeathMatchJoinOpt"}}, {{1, "InternetServer"}}},
      {1, "DeathMatchJoinOpt", "BackFromJoinOpt", {{1, "DeathMatchHostJoin"}}, {{1, "DeathMatchJoinOpt"}}},
      {1, "DeathMatchHostJoin", "BackFromHostJoin", {{1, "Character"}, {1, "Mask2"}}, {{1, "DeathMatchHostJoin"}}},
  };
  // `SCOPED_TRACE` tags any failure with the step's menu and item, since one test covers every
  // screen.
  for (const Step &s : steps) {
    SCOPED_TRACE(std::string(s.menu) + "/" + s.item);
    Click(s.chain, s.menu, s.item);
    for (auto [chain, name] : s.shown) EXPECT_TRUE(Shown(chain, name)) << name;
    for (auto [chain, name] : s.hidden) EXPECT_FALSE(Shown(chain, name)) << name;
    // Only these two clicks move `screenId` to a new screen worth checking. The final back click
    // must land it on the character selection.
    if (std::string(s.item) == "SelectChar") {
      EXPECT_EQ(data->screenId, kScreenDeathMatchHostJoin);
    }
    if (std::string(s.item) == "InternetOpt") {
      EXPECT_EQ(data->screenId, kScreenInternetServers);
    }
  }
  EXPECT_EQ(data->screenId, kScreenCharacterSelect);
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
}

TEST_F(DeathMatchMenus, TheOptionScreensShowTheCurrentTexts) {
  OpenHostOptions();
  // Labels carry a leading space before the value, which is why every expected text starts with
  // one.
  EXPECT_EQ(Label("DeathMatchHostOpt", "ChangePortNumber"), " 6500");
  EXPECT_EQ(Label("DeathMatchHostOpt", "ChangeServerName"), " Brindlemoor Server");
  EXPECT_EQ(Label("DeathMatchHostOpt", "Time"), " 05:00");
  EXPECT_EQ(Face("DeathMatchHostOpt", "AllowAI"), "ButtonH.png");
  Click(1, "DeathMatchHostOpt", "BackFromHostOpt");
  Click(1, "DeathMatchHostJoin", "JoinOpt");
  Click(1, "DeathMatchJoinOpt", "TCPOpt");
  EXPECT_EQ(Label("DeathMatchTCPOpt", "ChangeIPAddress"), " 127.0.0.1");
  EXPECT_EQ(Label("DeathMatchTCPOpt", "ChangeCPortNumber"), " 6500");
}

// `Lower`/`RaiseTime` step by 15 seconds and the `Min` buttons by 60. The time stays within 15 to
// 5940 seconds. A step that would leave the range is refused, not clamped: 60 minus 60 stays 60,
// and 5895 plus 60 stays 5895. 75 minus 60 lands exactly on 15 and is taken.
TEST_F(DeathMatchMenus, TheMatchTimeKeepsWithinAQuarterMinuteAndNinetyNineMinutes) {
  OpenHostOptions();
  struct Case {
    i32 start;
    const char *button;
    i32 expected;
    const char *label;
  };
  const Case cases[] = {
      {300, "LowerTime", 285, " 04:45"},   {15, "LowerTime", 15, " 00:15"},
      {5925, "RaiseTime", 5940, " 99:00"}, {5940, "RaiseTime", 5940, " 99:00"},
      {75, "LowerTimeMin", 15, " 00:15"},  {60, "LowerTimeMin", 60, " 01:00"},
      {5880, "RaiseTimeMin", 5940, " 99:00"}, {5895, "RaiseTimeMin", 5895, " 98:15"},
      {570, "RaiseTimeMin", 630, " 10:30"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + c.button);
    data->matchTime = c.start;
    Click(1, "DeathMatchHostOpt", c.button);
    EXPECT_EQ(data->matchTime, c.expected);
    // The label shows minutes and seconds. For example, 5895 seconds is 98 × 60 + 15, shown as "
    // 98:15", and 630 is " 10:30".
    EXPECT_EQ(Label("DeathMatchHostOpt", "Time"), c.label);
  }
}

// Hosting starts with AI allowed (face "ButtonH.png"), so the first click turns it off and the
// second back on.
TEST_F(DeathMatchMenus, AllowAIFlipsWithItsFace) {
  OpenHostOptions();
  Click(1, "DeathMatchHostOpt", "AllowAI");
  EXPECT_EQ(data->allowAI, 0);
  EXPECT_EQ(Face("DeathMatchHostOpt", "AllowAI"), "Button.png");
  Click(1, "DeathMatchHostOpt", "AllowAI");
  EXPECT_EQ(data->allowAI, 1);
  EXPECT_EQ(Face("DeathMatchHostOpt", "AllowAI"), "ButtonH.png");
}

TEST_F(DeathMatchMenus, TypingKeepsToEachBoxsLimitAndEditsAtTheCursor) {
  struct Case {
    const char *screen;
    const char *opener;
    const char *dialog;
    u32 limit;
    // A pointer to the `MainMenuData` buffer each dialog edits. Both port dialogs share
    // `portEdit`.
    char *MainMenuData::*work;
  };
  const Case cases[] = {
      {"DeathMatchTCPOpt", "ChangeIPAddress", "ChangeIP", kAddressEditLimit, &MainMenuData::ipEdit},
      {"DeathMatchTCPOpt", "ChangeCPortNumber", "ChangeCPort", kPortEditLimit, &MainMenuData::portEdit},
      {"DeathMatchHostOpt", "ChangePortNumber", "ChangePort", kPortEditLimit, &MainMenuData::portEdit},
      {"DeathMatchHostOpt", "ChangeServerName", "ChangeServerName", kServerNameEditLimit, &MainMenuData::serverName},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dialog);
    std::string screen = c.screen;
    // The conditional only picks which options screen to show before its opener is clicked.
    screen == "DeathMatchTCPOpt" ? ShowDeathMatchTCPOpt() : ShowDeathMatchHostOpt();
    Click(1, c.screen, c.opener);
    ASSERT_TRUE(Shown(2, c.dialog));
    EXPECT_FALSE(Shown(1, c.screen));
    EXPECT_EQ(data->textEntry, 1);
    EXPECT_EQ(input.GetTextEntry(), 1);
    // The cursor starts after the text: backspace takes its last character.
    const std::string before = BoxText(c.dialog);
    ASSERT_FALSE(before.empty());
    Type("\b");
    // A single backspace removing the last character proves the cursor starts at the end of the
    // loaded text.
    EXPECT_EQ(BoxText(c.dialog), before.substr(0, before.size() - 1));
    // Far more than fits: the box stops at its limit, the working copy with it.
    Type(std::string(40, '7'));
    // Forty digits overflow every limit, so the box must hold exactly `limit` characters. The
    // working buffer must match it character for character.
    EXPECT_EQ(BoxText(c.dialog).size(), c.limit);
    EXPECT_EQ(std::string(data->*c.work), BoxText(c.dialog));
    // Two backspaces and one digit leave `limit - 1` characters ending in '9'. This shows typing
    // works again after the box was full.
    Type("\b\b9");
    EXPECT_EQ(BoxText(c.dialog).size(), c.limit - 1);
    EXPECT_EQ(BoxText(c.dialog).back(), '9');
    EXPECT_EQ(std::string(data->*c.work), BoxText(c.dialog));
    Click(2, c.dialog, "Back");
    EXPECT_FALSE(Shown(2, c.dialog));
    EXPECT_TRUE(Shown(1, c.screen));
    EXPECT_EQ(data->textEntry, 0);
    EXPECT_EQ(input.GetTextEntry(), 0);
    // Both hides run because only one screen was shown. This leaves chain 1 clear for the next
    // case.
    HideDeathMatchTCPOpt();
    HideDeathMatchHostOpt();
  }
}

TEST_F(DeathMatchMenus, EnterCommitsAndBackRestoresExceptTheJoinPortWhichKeepsTheTyping) {
  ShowDeathMatchTCPOpt();
  Click(1, "DeathMatchTCPOpt", "ChangeIPAddress");
  Type(std::string(9, '\b') + "10.1.2.3");
  Click(2, "ChangeIP", "Back");
  EXPECT_STREQ(data->ipText, "127.0.0.1");
  EXPECT_STREQ(data->ipEdit, "127.0.0.1");
  EXPECT_EQ(BoxText("ChangeIP"), "127.0.0.1");
  Click(1, "DeathMatchTCPOpt", "ChangeIPAddress");
  Type(std::string(9, '\b') + "10.1.2.3");
  Click(2, "ChangeIP", "Enter");
  EXPECT_STREQ(data->ipText, "10.1.2.3");
  EXPECT_EQ(Label("DeathMatchTCPOpt", "ChangeIPAddress"), " 10.1.2.3");

  Click(1, "DeathMatchTCPOpt", "ChangeCPortNumber");
  // Four backspaces clear "6500". The 'x' and the space are dropped, leaving "7000", so the port
  // box takes digits only. Back then keeps the typing in `portEdit` but leaves `clientPortText` as
  // it was.
  Type("\b\b\b\b7x0 00");
  Click(2, "ChangeCPort", "Back");
  EXPECT_STREQ(data->portEdit, "7000");
  EXPECT_STREQ(data->clientPortText, "6500");
  Click(1, "DeathMatchTCPOpt", "ChangeCPortNumber");
  EXPECT_EQ(BoxText("ChangeCPort"), "7000");
  Click(2, "ChangeCPort", "Enter");
  EXPECT_STREQ(data->clientPortText, "7000");
  EXPECT_EQ(Label("DeathMatchTCPOpt", "ChangeCPortNumber"), " 7000");
  HideDeathMatchTCPOpt();

  // The host's port dialog shares the working copy: the join port typed
  // above must not become the host's port.
  ShowDeathMatchHostOpt();
  Click(1, "DeathMatchHostOpt", "ChangePortNumber");
  // Opening the host's port dialog reloads the shared buffer from `portText`, which replaces the
  // "7000" left by the join port.
  EXPECT_STREQ(data->portEdit, "6500");
  Click(2, "ChangePort", "Enter");
  EXPECT_STREQ(data->portText, "6500");
  Click(1, "DeathMatchHostOpt", "ChangePortNumber");
  Type("\b1");
  Click(2, "ChangePort", "Back");
  EXPECT_STREQ(data->portText, "6500");
  EXPECT_STREQ(data->portEdit, "6500");

  Click(1, "DeathMatchHostOpt", "ChangeServerName");
  // Six backspaces remove "Server". The name is edited live in `serverName`, and Back puts the
  // saved name back.
  Type("\b\b\b\b\b\bLounge");
  EXPECT_STREQ(data->serverName, "Brindlemoor Lounge");
  Click(2, "ChangeServerName", "Back");
  EXPECT_STREQ(data->serverName, "Brindlemoor Server");
  EXPECT_EQ(BoxText("ChangeServerName"), "Brindlemoor Server");
  Click(1, "DeathMatchHostOpt", "ChangeServerName");
  // 18 characters plus 11 gives 29, the same length as the widest name in the row-fit test below.
  Type(std::string(11, '7'));
  Click(2, "ChangeServerName", "Enter");
  const std::string full = "Brindlemoor Server" + std::string(11, '7');
  EXPECT_EQ(std::string(GetSavedServerName()), full);
  EXPECT_EQ(Label("DeathMatchHostOpt", "ChangeServerName"), " " + full);
}

// The master server sends IDs 1 to 3, and the list shows them in reverse. Each row reads as name,
// players over maximum, then the map, with two spaces between the fields.
TEST_F(DeathMatchMenus, TheServerListShowsNewestFirstAndJoinsTheChosenRecord) {
  const std::string reply = Record(1, "Alpha", "10.0.0.1", 1, "World Space", 2001, 4) +
                            Record(2, "Bravo", "10.0.0.2", 2, "Affine Space", 2002, 6) +
                            Record(3, "Charlie", "10.0.0.3", 3, "Brindlemoor", 2003, 8);
  StartMasterServerWorker();
  Clistbox *list = GetMenuListbox("InternetServer", "NameBox");
  ASSERT_NE(list, nullptr);
  u32 count = 0;
  {
    // The list request runs on the master server worker thread. So right after
    // `ShowInternetServer` the box is still empty, and `AwaitServerList` keeps frames going until
    // the answer lands.
    OneListServer master(reply);
    ASSERT_GT(master.port, 0);
    SetMasterServer("127.0.0.1", master.port);
    ShowInternetServer();
    // The menus go on while the master server answers; the rows follow.
    list->GetItemCount(&count);
    EXPECT_EQ(count, 0u);
    AwaitServerList();
  }
  list->GetItemCount(&count);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(data->serverCount, 3u);
  char row[128];
  const char *expected[] = {"Charlie  3/8  Brindlemoor ", "Bravo  2/6  Affine Space ", "Alpha  1/4  World Space "};
  for (u32 i = 0; i < 3; ++i) {
    list->GetItemText(i, row, sizeof row);
    EXPECT_STREQ(row, expected[i]);
  }
  u8 selected = 0;
  // After a refresh the first row, the newest server, is selected.
  list->IsItemSelected(0, &selected);
  EXPECT_EQ(selected, 1);

  // Rows past the list are ignored; a shown row is chosen alone.
  SelectServerRow(list, MenuValueArg(3));
  SelectServerRow(list, MenuValueArg(-1));
  EXPECT_EQ(data->serverRow, 0);
  SelectServerRow(list, MenuValueArg(1));
  EXPECT_EQ(data->serverRow, 1);
  list->IsItemSelected(0, &selected);
  EXPECT_EQ(selected, 0);
  list->IsItemSelected(1, &selected);
  EXPECT_EQ(selected, 1);

  Click(1, "InternetServer", "SelectChar");
  const GameSetup *setup = GetGameSetup();
  EXPECT_STREQ(setup->host, "10.0.0.2");
  EXPECT_EQ(setup->port, 2002);
  EXPECT_EQ(game->GetStateFunction(), &JoinGame);
  EXPECT_TRUE(Shown(1, "Connect"));
  EXPECT_FALSE(Shown(1, "InternetServer"));

  // No master server now: Refresh leaves the list empty, and Join with
  // nothing chosen starts nothing.
  game->SetStateFunction(MenuFrame);
  SetMasterServer("127.0.0.1", 9);
  ShowInternetServer();
  AwaitServerList();
  list->GetItemCount(&count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(data->serverCount, 0u);
  EXPECT_EQ(data->serverRow, 0);
  Click(1, "InternetServer", "SelectChar");
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  EXPECT_TRUE(Shown(1, "InternetServer"));
  // The worker was started for this test, so it is stopped before the fixture tears down.
  StopMasterServerWorker();
}

// A row is read to its end: the server's name, its players and the whole of
// its course lie inside the list box at every window size on offer, even
// for the widest name a host can type.
TEST_F(DeathMatchMenus, EveryServerRowEndsInsideTheListBox) {
  // Twenty-nine capital Ws stand for the widest name a host can type into the name dialog.
  const std::string widest(29, 'W');
  const std::string reply = Record(1, "Brindlemoor Server", "10.0.0.1", 2, "Euclidean Space", 2001, 8) +
                            Record(2, widest.c_str(), "10.0.0.2", 8, "Euclidean Space", 2002, 8) +
                            Record(3, "Moor Racers", "10.0.0.3", 1, "Affine Space", 2003, 4);
  StartMasterServerWorker();
  Clistbox *list = GetMenuListbox("InternetServer", "NameBox");
  ASSERT_NE(list, nullptr);
  {
    OneListServer master(reply);
    ASSERT_GT(master.port, 0);
    SetMasterServer("127.0.0.1", master.port);
    ShowInternetServer();
    AwaitServerList();
  }
  StopMasterServerWorker();
  u32 count = 0;
  list->GetItemCount(&count);
  ASSERT_EQ(count, 3u);

  const std::vector<DisplayModeRow> sizes = fixture::OfferedWindowSizes("GraphicsData/graphics.cfg");
  ASSERT_FALSE(sizes.empty());
  ASSERT_NE(graphics.GetFont(), nullptr);
  const GlyphTable table = graphics.GetFont()->GetGlyphTable();
  ASSERT_NE(list->GetGraphic(), nullptr);
  // `TextEnd` and the box edge share one coordinate space. The failure message multiplies their
  // difference by the window width to report pixels, so these coordinates are fractions of that
  // width.
  const f32 boxRight = list->GetGraphic()->GetRect().right;
  for (u32 i = 0; i < count; ++i) {
    char row[128];
    list->GetItemText(i, row, sizeof row);
    SCOPED_TRACE(row);
    const C2dText *line = list->GetLineText(i);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->IsVisible());
    EXPECT_STREQ(line->GetText(), row);
    // The same row is measured at each window size the graphics configuration offers. A font
    // scaled for one resolution may overflow at another.
    for (const DisplayModeRow &mode : sizes) {
      const f32 end = fixture::TextEnd(table, mode.width, mode.height, *line);
      EXPECT_LE(end, boxRight) << mode.width << " x " << mode.height << ": "
                               << (end - boxRight) * static_cast<f32>(mode.width) << " pixels past the box";
    }
  }
}

TEST_F(DeathMatchMenus, WithNoMasterServerSetTheListSaysSoAndOffersNothingToJoin) {
  // The environment variable could name a master server, so it is saved, removed for the test and
  // put back at the end.
  const char *before = std::getenv(kMasterServerEnvironment);
  const std::string saved = before ? before : "";
  unsetenv(kMasterServerEnvironment);
  SetMasterServer(nullptr, 0);  // the run folder's MasterServer.txt names none
  ASSERT_FALSE(IsMasterServerSet());
  ShowInternetServer();
  AwaitServerList();
  Clistbox *list = GetMenuListbox("InternetServer", "NameBox");
  ASSERT_NE(list, nullptr);
  u32 count = 0;
  list->GetItemCount(&count);
  // Without a master server the box holds two lines of explanation, not records. `serverCount`
  // stays 0, so choosing row 0 and pressing join must leave the menus as they are.
  ASSERT_EQ(count, 2u);
  char row[128];
  list->GetItemText(0, row, sizeof row);
  EXPECT_STREQ(row, "No master server is set:");
  list->GetItemText(1, row, sizeof row);
  EXPECT_STREQ(row, "see MasterServer.txt");
  EXPECT_EQ(data->serverCount, 0u);
  SelectServerRow(list, MenuValueArg(0));
  Click(1, "InternetServer", "SelectChar");
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  EXPECT_TRUE(Shown(1, "InternetServer"));
  // The variable is restored only if it was set before. Otherwise the removal stands, matching how
  // things were.
  if (before) setenv(kMasterServerEnvironment, saved.c_str(), 1);
}

TEST_F(DeathMatchMenus, HostingFillsTheSetUpFromTheOptions) {
  struct Case {
    u8 allowAI;
    i32 aiCount;
    i32 expectedDrivers;
  };
  // With AI allowed, the drivers match `aiCount`. With AI off, there are none. In both cases the
  // player limit is `aiCount` plus one seat for the host, for example 3 + 1 = 4 and 5 + 1 = 6.
  for (const Case &c : {Case{1, 3, 3}, Case{0, 5, 0}}) {
    SCOPED_TRACE(int(c.allowAI));
    game->SetStateFunction(MenuFrame);
    ShowDeathMatchHostOpt();
    data->allowAI = c.allowAI;
    data->aiCount = c.aiCount;
    data->matchTime = 450;
    // Moving to the next course changes `courseIndex`. The level name is checked through the same
    // index modulo the list size, so a wrap past the last course is covered too.
    Click(2, "CourseSelectTop", "NextCourse");
    Click(1, "DeathMatchHostOpt", "StartHostGame");
    const GameSetup *setup = GetGameSetup();
    EXPECT_EQ(game->GetStateFunction(), &StartHostGame);
    EXPECT_EQ(setup->driverCount, c.expectedDrivers);
    EXPECT_EQ(setup->playerLimit, c.aiCount + 1);
    EXPECT_EQ(setup->roundTime, 450);
    EXPECT_EQ(setup->port, 6500);
    EXPECT_STREQ(setup->host, "localhost");
    EXPECT_STREQ(setup->serverName, "Brindlemoor Server");
    EXPECT_STREQ(setup->levelName, levels->levels[static_cast<u32>(data->courseIndex) % levels->levels.size()].name);
    EXPECT_EQ(data->inGame, 1);
    EXPECT_EQ(data->notRacing, 0);
    EXPECT_EQ(data->offerTryAgain, 1);
    EXPECT_FALSE(Shown(1, "DeathMatchHostOpt"));
    EXPECT_FALSE(Shown(1, "Mask2"));
    EXPECT_FALSE(Shown(2, "CourseSelectTop"));
    // Resetting `inGame` lets the second case start from the menus, as the first did.
    data->inGame = 0;
  }
}

TEST_F(DeathMatchMenus, APortThatIsNoPortStartsNothing) {
  // The ports tested are empty, not a number, zero, one above 65535, and digits followed by junk.
  // Hosting with any of them leaves the host options up. Joining with any of them opens the error
  // box, whose Ok returns to the address screen.
  for (const char *port : {"", "abc", "0", "65536", "80x"}) {
    SCOPED_TRACE(port);
    game->SetStateFunction(MenuFrame);
    std::snprintf(data->portText, kEditTextSize, "%s", port);
    std::snprintf(data->clientPortText, kEditTextSize, "%s", port);
    ShowDeathMatchHostOpt();
    Click(1, "DeathMatchHostOpt", "StartHostGame");
    EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
    EXPECT_TRUE(Shown(1, "DeathMatchHostOpt"));
    HideDeathMatchHostOpt();
    ShowDeathMatchTCPOpt();
    Click(1, "DeathMatchTCPOpt", "ConnectIP");
    EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
    EXPECT_TRUE(Shown(1, "ConnectError"));
    Click(1, "ConnectError", "Ok");
    EXPECT_FALSE(Shown(1, "ConnectError"));
    EXPECT_TRUE(Shown(1, "DeathMatchTCPOpt"));
    HideDeathMatchTCPOpt();
    EXPECT_EQ(data->inGame, 0);
  }
}

TEST_F(DeathMatchMenus, JoiningByAddressFillsTheSetUpAndShowsTheConnectingScreen) {
  // A join takes its player limit straight from `aiCount`, 4 here, unlike hosting, which adds one.
  // The round time comes out as 600 rather than the host's match time.
  data->aiCount = 4;
  std::snprintf(data->clientPortText, kEditTextSize, "%s", "7100");
  ShowDeathMatchTCPOpt();
  Click(1, "DeathMatchTCPOpt", "ConnectIP");
  const GameSetup *setup = GetGameSetup();
  EXPECT_EQ(game->GetStateFunction(), &JoinGame);
  EXPECT_STREQ(setup->host, "127.0.0.1");
  EXPECT_EQ(setup->port, 7100);
  EXPECT_EQ(setup->roundTime, 600);
  EXPECT_EQ(setup->playerLimit, 4);
  EXPECT_EQ(data->inGame, 1);
  EXPECT_TRUE(Shown(1, "Connect"));
  EXPECT_TRUE(Shown(1, "Mask2"));
  EXPECT_FALSE(Shown(1, "DeathMatchTCPOpt"));
  // Hiding the connecting screen also takes down `Mask2`. The error box then brings it back up.
  HideConnecting();
  EXPECT_FALSE(Shown(1, "Connect"));
  EXPECT_FALSE(Shown(1, "Mask2"));

  // The join failed: the menus take over with the error box.
  ShowConnectError();
  EXPECT_EQ(game->GetStateFunction(), &MenuFrame);
  EXPECT_EQ(data->inGame, 0);
  EXPECT_EQ(game->IsHookEnabled(), 0u);
  EXPECT_TRUE(Shown(1, "ConnectError"));
  EXPECT_TRUE(Shown(1, "Mask2"));
}

}  // namespace

// With the pause menu shown, a menu frame also steps the client world in DeathMatch, by exactly
// one tick, but not in Instant Action. A network match cannot stop while one player looks at the
// menu.
TEST_F(DeathMatchMenus, ADeathMatchGoesOnUnderThePauseMenuAndALocalRaceDoesNot) {
  Cworld &world = GetClientWorld();
  data->overlayShown = 1;
  data->gameMode = kModeInstantAction;
  u32 before = world.tick;
  MenuFrame();
  EXPECT_EQ(world.tick, before);
  data->gameMode = kModeDeathMatch;
  MenuFrame();
  EXPECT_EQ(world.tick, before + 1);
  // Without the pause menu up the menus are only menus.
  data->overlayShown = 0;
  MenuFrame();
  EXPECT_EQ(world.tick, before + 1);
}
