/*
 * Holds the front end's screen table and the single record of which screen is up. A handler calls
 * Follow with its screen and button. NextScreen finds the exit in that screen's row, resolving
 * ByGameMode through the game mode. GoTo then runs the old screen's hide and the new one's show
 * and stores the new screen in current. Rows are found by indexing with the Screen value, so kRows
 * must list the screens in the enum's order.
 */
#include "FrontEnd/ScreenFlow.h"

#include <cstring>

#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/CircuitScreens.h"
#include "FrontEnd/CourseSelect.h"
#include "FrontEnd/Credits.h"
#include "FrontEnd/CustomCharacters.h"
#include "FrontEnd/DeathMatchMenus.h"
#include "FrontEnd/MainMenu.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/OptionsMenu.h"
#include "FrontEnd/PauseMenu.h"
#include "Game/app/GameSetup.h"

namespace {

using S = Screen;

// One row per screen, in the order of Screen. Buttons are the menu files'
// item names; what is not a button (a key, the ways a race ends) is written
// in lower case.
const ScreenRow kRows[kScreenCount] = {
    {S::None, "none", nullptr, nullptr, {}},
    {S::MainMenu, "main menu", ShowMainMenu, HideMainMenu,
     {{"Instant", S::CharacterSelect}, {"Circuit", S::CharacterSelect}, {"DeathMatch", S::CharacterSelect},
      {"Options", S::Options}, {"Credits", S::Credits}}},
    {S::Credits, "credits", ShowCredits, HideCredits,
     {{"BackFromCredits", S::MainMenu}}},
    {S::Options, "options", ShowOptions, HideOptions,
     {{"Video", S::GraphicConfig}, {"Audio", S::Audio}, {"BackFromOptions", S::MainMenu}}},
    {S::GraphicConfig, "graphics options", ShowGraphicConfig, HideGraphicConfig,
     {{"Apply", S::ApplyGraphics}, {"Back", S::Options}}},
    {S::ApplyGraphics, "graphics applied", ShowApplyGraphics, HideApplyGraphics,
     {{"Ok", S::GraphicConfig}}},
    {S::Audio, "volume", ShowAudio, HideAudio,
     {{"Ok", S::Options}}},
    {S::CharacterSelect, "character selection", ShowCharacterSelect, HideCharacterSelect,
     {{"SelectChar", S::ByGameMode}, {"SelectCustom", S::CustomChar}, {"BackToMain", S::MainMenu}}},
    {S::CustomChar, "custom characters", ShowCustomChar, HideCustomChar,
     {{"SelectChar", S::ByGameMode}, {"New", S::NewCharacter},
      {"Delete", S::CustomChar}, {"BackFromCustom", S::CharacterSelect}}},
    {S::NewCharacter, "new character", ShowNewCharacter, HideNewCharacter,
     {{"Create", S::CustomChar}, {"Create (name refused)", S::OkBox}, {"Back", S::CustomChar}}},
    {S::OkBox, "name refused", ShowOkBox, HideOkBox,
     {{"Ok", S::NewCharacter}}},
    {S::CourseSelect, "course selection", ShowCourseSelect, HideCourseSelect,
     {{"SelectCourse", S::Race}, {"Garage", S::Garage}, {"BackToCharSelect", S::CharacterSelect}}},
    {S::RoundPause, "round pause", ShowRoundPause, HideRoundPause,
     {{"Enter", S::Race}, {"Garage", S::Garage}, {"Quit", S::MainMenu}}},
    {S::FinalRoundInfo, "final results", ShowFinalRoundInfo, HideFinalRoundInfo,
     {{"Quit", S::MainMenu}}},
    {S::Garage, "garage", nullptr, nullptr,
     {{"Exit", S::CourseSelect}, {"Exit (circuit)", S::RoundPause}}},
    {S::Race, "race", nullptr, nullptr,
     {{"escape key", S::Pause},
      {"try again offered", S::TryAgain},
      {"circuit round over", S::RoundPause},
      {"circuit over", S::FinalRoundInfo},
      {"race over", S::MainMenu},
      {"join failed", S::ConnectError},
      {"host refused", S::DeathMatchHostOpt},
      {"no server chosen", S::InternetServer}}},
    {S::Pause, "pause", ShowPauseMenu, HidePauseMenu,
     {{"ButtonEnter", S::Race}, {"ButtonReturn", S::MainMenu}, {"escape key", S::MainMenu}}},
    // Quitting takes the race's end again, this time without the offer to
    // try again, which leads to the main menu.
    {S::TryAgain, "try again", ShowTryAgainMenu, HideTryAgainMenu,
     {{"TryAgain", S::Race}, {"QuitInstantAction", S::Race}}},
    {S::DeathMatchHostJoin, "host or join", ShowDeathMatchHostJoin, HideDeathMatchHostJoin,
     {{"JoinOpt", S::DeathMatchJoinOpt}, {"HostOpt", S::DeathMatchHostOpt}, {"BackFromHostJoin", S::CharacterSelect}}},
    {S::DeathMatchHostOpt, "host options", ShowDeathMatchHostOpt, HideDeathMatchHostOpt,
     {{"StartHostGame", S::Race}, {"ChangeServerName", S::ChangeServerName},
      {"ChangePortNumber", S::ChangePort}, {"BackFromHostOpt", S::DeathMatchHostJoin}}},
    {S::ChangeServerName, "server name", ShowTextDialog<kServerNameDialog>, HideTextDialog<kServerNameDialog>,
     {{"Enter", S::DeathMatchHostOpt}, {"Back", S::DeathMatchHostOpt}}},
    {S::ChangePort, "server port", ShowTextDialog<kServerPortDialog>, HideTextDialog<kServerPortDialog>,
     {{"Enter", S::DeathMatchHostOpt}, {"Back", S::DeathMatchHostOpt}}},
    {S::DeathMatchJoinOpt, "join options", ShowDeathMatchJoinOpt, HideDeathMatchJoinOpt,
     {{"TCPOpt", S::DeathMatchTCPOpt}, {"InternetOpt", S::InternetServer}, {"BackFromJoinOpt", S::DeathMatchHostJoin}}},
    {S::DeathMatchTCPOpt, "join by address", ShowDeathMatchTCPOpt, HideDeathMatchTCPOpt,
     {{"ConnectIP", S::Race}, {"ChangeIPAddress", S::ChangeIP},
      {"ChangeCPortNumber", S::ChangeCPort}, {"BackFromTCPOpt", S::DeathMatchJoinOpt}}},
    {S::ChangeIP, "address", ShowTextDialog<kAddressDialog>, HideTextDialog<kAddressDialog>,
     {{"Enter", S::DeathMatchTCPOpt}, {"Back", S::DeathMatchTCPOpt}}},
    {S::ChangeCPort, "address port", ShowTextDialog<kAddressPortDialog>, HideTextDialog<kAddressPortDialog>,
     {{"Enter", S::DeathMatchTCPOpt}, {"Back", S::DeathMatchTCPOpt}}},
    {S::InternetServer, "internet servers", ShowInternetServer, HideInternetServer,
     {{"SelectChar", S::Race}, {"BackFromCustom", S::DeathMatchJoinOpt}}},
    {S::ConnectError, "connection failed", ShowConnectErrorBox, HideConnectErrorBox,
     {{"Ok", S::DeathMatchTCPOpt}, {"escape key", S::MainMenu}}},
};

// The screen GoTo last moved to; it is None before EnterScreenFlow. Follow overwrites it with the
// screen whose button was pressed.
Screen current = Screen::None;

}  // namespace

// The whole array of kScreenCount rows, with row 0 being None.
const ScreenRow *GetScreenRows() { return kRows; }

// None is refused along with Count, ByGameMode and any larger value, whose index is at or past
// kScreenCount.
const ScreenRow *GetScreenRow(Screen screen) {
  const u32 index = static_cast<u32>(screen);
  return screen != Screen::None && index < kScreenCount ? &kRows[index] : nullptr;
}

// The DeathMatch test comes first, so a DeathMatch mode never reaches the circuit check.
Screen ScreenAfterCharacter(i32 gameMode) {
  if (IsDeathMatchMode(gameMode)) return Screen::DeathMatchHostJoin;
  if (gameMode == kModeCircuit) return Screen::RoundPause;
  return Screen::CourseSelect;
}

// Scans the row's exits in order and takes the first whose name matches. A row with fewer than
// eight exits stops at the first null name, which the table's braces leave zero; a full row such
// as the race's ends at the array's end. For example, "SelectChar" on CharacterSelect leads to
// ByGameMode, which in circuit mode becomes RoundPause.
Screen NextScreen(Screen from, const char *button) {
  const ScreenRow *row = GetScreenRow(from);
  if (!row || !button) return Screen::None;
  for (const ScreenExit &exit : row->exits) {
    if (!exit.button) break;
    if (std::strcmp(exit.button, button) != 0) continue;
    return exit.next == Screen::ByGameMode ? ScreenAfterCharacter(GetGameMode()) : exit.next;
  }
  return Screen::None;
}

// Hide runs before show, so a menu that both screens switch is left as the new screen sets it.
// Rows without a function (None, the race, the garage) skip that step, but current is still
// updated.
void GoTo(Screen next) {
  if (const ScreenRow *row = GetScreenRow(current))
    if (row->hide) row->hide();
  if (const ScreenRow *row = GetScreenRow(next))
    if (row->show) row->show();
  current = next;
}

// Setting current to from before moving hides the screen whose button was pressed, whatever the
// record held. For example, Follow(Pause, "escape key") hides the pause menu and goes to MainMenu.
// A button the row lacks returns before current is touched.
void Follow(Screen from, const char *button) {
  const Screen next = NextScreen(from, button);
  if (next == Screen::None) return;
  current = from;
  GoTo(next);
}

// Clearing current first means no hide runs, whatever screen was recorded before.
void EnterScreenFlow(Screen first) {
  current = Screen::None;
  GoTo(first);
}
