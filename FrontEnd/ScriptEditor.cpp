/*
 * Runs an in-game editor, built as a menu chain, for the waypoint script of one camera. Init loads
 * the default script, attaches it to the camera, loads the editor's menu and binds its buttons.
 * Each frame, ScriptEditorFrame calls Tick, which refreshes the labels and feeds pointer input and
 * typed keys into the chain. The waypoint buttons stop any playback before they move the camera or
 * change waypoints. EnterScriptEditor makes the editor the game's state function and records the
 * one it replaced as the free camera's return state, which EXIT restores.
 */
#include "FrontEnd/ScriptEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "Engine/graphics/Camera.h"
#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuItem.h"
#include "Engine/ui/Textbox.h"
#include "FrontEnd/FreeCamera.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/app/Game.h"
#include "Platform/messagebox.h"

namespace {

constexpr const char *kDefaultScript = "Scripts/DefaultScript.txt";
constexpr const char *kMenuFile = "ScriptEditorMenu.txt";
constexpr const char *kMenu = "SCRIPT_EDITOR";
constexpr const char *kNameBox = "SCRIPT_NAME";
constexpr f64 kLegSeconds = 2.0;
// Tick treats either of these two input codes as the menu's click.
constexpr i32 kFirstMouseButton = 1000;
constexpr i32 kSpaceKey = 57;

// Set by SetScriptEditor. The buttons, the frame function and EnterScriptEditor reach the editor
// through it and do nothing while it is null.
CscriptEditor *theEditor = nullptr;

Cgraphics *Graphics() {
  Cgame *game = GetGame();
  return game ? game->GetGraphics() : nullptr;
}

void ShowCursor(u8 on) {
  if (Cgraphics *graphics = Graphics()) graphics->ShowCursor(on);
}

// Each button calls the one editor.
template <void (CscriptEditor::*Action)()>
int Run(CmenuObject *, MenuEventArg) {
  if (CscriptEditor *editor = GetScriptEditor()) (editor->*Action)();
  return 1;
}

// Save and Load need handlers of their own because their methods return int, which Run's
// void-returning member-pointer parameter cannot take.
int OnSaveClick(CmenuObject *, MenuEventArg) {
  if (CscriptEditor *editor = GetScriptEditor()) editor->SaveScript();
  return 1;
}

int OnLoadClick(CmenuObject *, MenuEventArg) {
  if (CscriptEditor *editor = GetScriptEditor()) editor->LoadScript();
  return 1;
}

}  // namespace

CscriptEditor::CscriptEditor(C2dLayers *layers) : CmenuChain(layers) {}

// Looked up by cameraIndex on every call rather than kept, and null when there is no game or no
// graphics.
Ccamera *CscriptEditor::GetCamera() const {
  Cgraphics *graphics = Graphics();
  return graphics ? graphics->GetCamera(static_cast<i32>(cameraIndex)) : nullptr;
}

// The index is stored first because GetCamera, used just after, reads it. A failed allocation
// returns 0 before anything else. A failed menu load returns 0 with the script already attached to
// the camera.
int CscriptEditor::Init(u32 camera) {
  cameraIndex = camera;
  script.reset(new (std::nothrow) CcameraScript);
  if (!script) {
    ShowMessageBox("Out Of Memory", "Error");
    return 0;
  }
  script->Load(kDefaultScript);
  if (Ccamera *c = GetCamera()) c->SetScript(script.get());
  if (!Load(kMenuFile, 1)) {
    ShowMessageBox("Could not load Script Editor Menu", "Error");
    return 0;
  }
  Cmenu *menu = GetMenu(kMenu);
  if (!menu) {
    ShowMessageBox("Could not load Script Editor Menu", "Error");
    return 0;
  }
  menu->SetActive(1);
  struct Binding {
    const char *item;
    MenuItemCallback click;
  };
  const Binding bindings[] = {
      {"PLAY", Run<&CscriptEditor::Play>},
      {"RWD", Run<&CscriptEditor::Rewind>},
      {"FF", Run<&CscriptEditor::Forward>},
      {"STOP", Run<&CscriptEditor::Stop>},
      {"PAUSE", Run<&CscriptEditor::Pause>},
      {"SAVE", OnSaveClick},
      {"LOAD", OnLoadClick},
      {"ADD", Run<&CscriptEditor::AddWaypoint>},
      {"DELETE", Run<&CscriptEditor::DeleteWaypoint>},
      {"EDIT_POS_DIR", Run<&CscriptEditor::EditPositionAndDirection>},
      {"EXIT", Run<&CscriptEditor::Exit>},
  };
  // A binding whose item the menu file lacks is skipped, and the other buttons still work.
  for (const Binding &b : bindings) {
    CmenuItem *item = menu->GetItem(b.item);
    if (!item) continue;
    item->SetReleaseCallback(b.click);
    item->SetMouseOverCallback(OnButtonMouseOver);
    item->SetMouseOutCallback(OnButtonMouseOut);
  }
  // The name box starts out holding the default path, with the cursor after its last character.
  if (CmenuItem *box = menu->GetItem(kNameBox)) {
    box->SetKeyCallback(OnScriptNameKey);
    if (box->GetType() == kMenuTextbox) {
      Ctextbox *text = static_cast<Ctextbox *>(box);
      u32 n = static_cast<u32>(std::strlen(kDefaultScript));
      text->InsertString(0, kDefaultScript, &n, 1);
      text->SetCursor(text->GetLength());
    }
  }
  ShowCurrentWaypoint();
  return 1;
}

// Only a button takes the text; a missing item or one of another type is left alone.
void CscriptEditor::SetLabel(const char *item, const char *text) {
  Cmenu *menu = GetMenu(kMenu);
  CmenuItem *found = menu ? menu->GetItem(item) : nullptr;
  if (found && found->GetType() == kMenuButton) static_cast<Cbutton *>(found)->SetString(text);
}

void CscriptEditor::ShowCurrentWaypoint() {
  Ccamera *c = GetCamera();
  char text[32];
  // Shows 0 when there is no camera; snprintf cuts the text to fit the 32 bytes.
  std::snprintf(text, sizeof text, "CUR WAY= %d ", c ? static_cast<i32>(c->GetCurrentWaypoint()) : 0);
  SetLabel("CUR_WAY", text);
}

// A null buffer or zero size returns without writing. One byte is kept back for the terminator
// written at index n after the box is read, so the name is at most size - 1 characters.
void CscriptEditor::GetFileName(char *buffer, u32 size) const {
  if (!buffer || size == 0) return;
  buffer[0] = '\0';
  Cmenu *menu = GetMenu(kMenu);
  CmenuItem *box = menu ? menu->GetItem(kNameBox) : nullptr;
  if (box && box->GetType() == kMenuTextbox) {
    u32 n = size - 1;
    static_cast<Ctextbox *>(box)->GetString(0, buffer, &n);
    buffer[n] = '\0';
  }
  // An empty box still names a file.
  if (!buffer[0]) std::snprintf(buffer, size, "%s", kDefaultScript);
}

void CscriptEditor::Tick() {
  Ccamera *c = GetCamera();
  if (c) {
    const Vec3 p = c->GetPosition(), d = c->GetDirection();
    char text[96];
    std::snprintf(text, sizeof text, "CameraPos X = %.3f Y = %.3f Z = %.3f", p.x, p.y, p.z);
    SetLabel("CAMERA_POS", text);
    std::snprintf(text, sizeof text, "CameraDir X = %.3f Y = %.3f Z = %.3f", d.x, d.y, d.z);
    SetLabel("CAMERA_DIR", text);
  }
  ShowCurrentWaypoint();

  Cinput *input = GetInput();
  Cgraphics *graphics = Graphics();
  MenuInput menuInput;
  i32 keys[kTypedKeyLimit];
  u32 count = 0;
  if (input) {
    ReadMenuPointer(input, graphics, &menuInput);
    // A double click acts once here too (see MenuFrame).
    menuInput.button = input->IsClickDown(kFirstMouseButton) || input->IsClickDown(kSpaceKey);
    // Events are popped until the "EMPTY" marker, so the queue is drained each frame. ENTER and
    // anything past kTypedKeyLimit are dropped, and BACK becomes kBackspaceKeyCode. Any other
    // event passes its first byte read as signed, so a byte above 127 arrives negative.
    for (CharEvent e = input->PopCharEvent(); std::strcmp(e.text, "EMPTY") != 0; e = input->PopCharEvent()) {
      if (std::strcmp(e.text, "ENTER") == 0 || count == kTypedKeyLimit) continue;
      keys[count++] = std::strcmp(e.text, "BACK") == 0 ? kBackspaceKeyCode
                                                       : static_cast<i32>(static_cast<signed char>(e.text[0]));
    }
  }
  ProcessInput(&menuInput, count, keys);
}

void CscriptEditor::GoToCurrentWaypoint() {
  Ccamera *c = GetCamera();
  Waypoint w;
  if (!c || !script || !script->GetWaypoint(c->GetCurrentWaypoint(), &w)) return;
  // Only the parts the waypoint's flags mark are applied; for the others the camera keeps its own.
  if (w.flags & Waypoint::kHasPosition) c->SetPosition(w.pos, 1);
  if (w.flags & Waypoint::kHasDirection) c->SetDirection(w.dir, 1);
}

void CscriptEditor::Play() {
  if (Ccamera *c = GetCamera()) c->PlayScript(kLegSeconds);
}

void CscriptEditor::Forward() {
  Ccamera *c = GetCamera();
  if (!c) return;
  // Playback is stopped first so it cannot carry the camera off the waypoint just stepped to.
  c->StopScript();
  c->NextWaypoint();
  GoToCurrentWaypoint();
  ShowCurrentWaypoint();
}

void CscriptEditor::Rewind() {
  Ccamera *c = GetCamera();
  if (!c) return;
  c->StopScript();
  c->PreviousWaypoint();
  GoToCurrentWaypoint();
  ShowCurrentWaypoint();
}

void CscriptEditor::Stop() {
  if (Ccamera *c = GetCamera()) c->StopScript();
}

void CscriptEditor::Pause() {
  if (Ccamera *c = GetCamera()) c->PauseScript();
}

int CscriptEditor::SaveScript() {
  char name[kFileNameSize];
  GetFileName(name, sizeof name);
  return script && script->Save(name, "default", 1) ? 1 : 0;
}

int CscriptEditor::LoadScript() {
  char name[kFileNameSize];
  GetFileName(name, sizeof name);
  if (!script) return 0;
  const int loaded = script->Load(name) ? 1 : 0;
  // Attaching again rewinds the camera to the first waypoint of what is there now.
  if (Ccamera *c = GetCamera()) c->SetScript(script.get());
  ShowCurrentWaypoint();
  return loaded;
}

void CscriptEditor::AddWaypoint() {
  Ccamera *c = GetCamera();
  if (!c || !script) return;
  c->StopScript();
  const Waypoint pose = FreeCamWaypoint(c->GetPosition(), c->GetDirection());
  const u32 count = script->GetWaypointCount();
  const u32 current = c->GetCurrentWaypoint();
  // The pose goes in at the current waypoint's index, clamped to the last index, and current
  // becomes that index plus one. With 3 waypoints and current 5, the insertion index is 2 and
  // current becomes 3. An empty script takes the pose at 0, and a failed insertion leaves current
  // unchanged.
  if (count == 0) {
    script->InsertWaypoint(0, pose);
    c->SetCurrentWaypoint(0);
  } else if (script->InsertWaypoint(current < count ? current : count - 1, pose)) {
    c->SetCurrentWaypoint((current < count ? current : count - 1) + 1);
  }
  c->SetNextWaypoint(c->GetCurrentWaypoint());
  ShowCurrentWaypoint();
}

void CscriptEditor::DeleteWaypoint() {
  Ccamera *c = GetCamera();
  if (!c || !script) return;
  c->StopScript();
  // A failed delete returns with the camera and the label untouched.
  if (!script->DeleteWaypoint(c->GetCurrentWaypoint())) return;
  const u32 count = script->GetWaypointCount();
  // The camera stays on a waypoint that still exists.
  if (c->GetCurrentWaypoint() >= count) c->SetCurrentWaypoint(count ? count - 1 : 0);
  c->SetNextWaypoint(c->GetCurrentWaypoint());
  GoToCurrentWaypoint();
  ShowCurrentWaypoint();
}

void CscriptEditor::EditPositionAndDirection() {
  Ccamera *c = GetCamera();
  if (c) {
    c->StopScript();
    // The free camera starts looking where this camera looks.
    const Vec3 d = Vec3Normalize(c->GetDirection());
    FreeCamState &state = GetFreeCamState();
    // d.y is clamped to [-1, 1] so rounding after normalizing cannot take acos outside its domain.
    // For a direction of (0, 0, 1), theta is acos(0), about 1.571, and alpha is atan2(1, 0), also
    // about 1.571, before WrapFreeCamAngle.
    state.theta = WrapFreeCamAngle(std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.y))));
    state.alpha = WrapFreeCamAngle(std::atan2(d.z, d.x));
  }
  // The menu, cursor and text entry are switched off as control passes to FreeCamFrame.
  if (Cmenu *menu = GetMenu(kMenu)) menu->SetActive(0);
  ShowCursor(0);
  if (Cinput *input = GetInput()) input->SetTextEntry(0);
  if (Cgame *game = GetGame()) game->SetStateFunction(FreeCamFrame);
}

void CscriptEditor::Exit() {
  if (Cmenu *menu = GetMenu(kMenu)) menu->SetActive(0);
  if (Cinput *input = GetInput()) input->SetTextEntry(0);
  Cgame *game = GetGame();
  // The game state changes only when a return state has been recorded.
  if (game && FreeCamReturnState()) game->SetStateFunction(FreeCamReturnState());
}

// An existing current waypoint gets the pose's position and direction with both flags set, and its
// other fields are kept. An empty script gets the pose as waypoint 0. In both cases the camera
// then jumps to the current waypoint.
void CscriptEditor::ApplyPose(const Waypoint &pose) {
  Ccamera *c = GetCamera();
  if (!c || !script) return;
  Waypoint w;
  if (script->GetWaypoint(c->GetCurrentWaypoint(), &w)) {
    w.pos = pose.pos;
    w.dir = pose.dir;
    w.flags |= Waypoint::kHasPosition | Waypoint::kHasDirection;
    script->SetWaypoint(c->GetCurrentWaypoint(), w);
  } else if (script->GetWaypointCount() == 0) {
    script->InsertWaypoint(0, pose);
    c->SetCurrentWaypoint(0);
    c->SetNextWaypoint(0);
  }
  GoToCurrentWaypoint();
  ShowCurrentWaypoint();
}

CscriptEditor *GetScriptEditor() { return theEditor; }
void SetScriptEditor(CscriptEditor *editor) { theEditor = editor; }

void EnterScriptEditor(const Waypoint *pose) {
  CscriptEditor *editor = GetScriptEditor();
  Cgame *game = GetGame();
  if (!editor || !game) return;
  // The game's own state function is where F4 and EXIT go back to.
  const StateFunction current = game->GetStateFunction();
  // Entering from the editor or the free camera keeps the return state recorded earlier, so
  // neither of these two frame functions is stored as it.
  if (current != ScriptEditorFrame && current != FreeCamFrame) SetFreeCamReturnState(current);
  game->SetStateFunction(ScriptEditorFrame);
  if (Cmenu *menu = editor->GetMenu(kMenu)) menu->SetActive(1);
  ShowCursor(1);
  if (Cinput *input = GetInput()) input->SetTextEntry(1);
  // The pose, when given, is written into the current waypoint only after the editor is up.
  if (pose) editor->ApplyPose(*pose);
}

int ScriptEditorFrame() {
  if (CscriptEditor *editor = GetScriptEditor()) editor->Tick();
  return 1;
}

int OnScriptNameKey(CmenuObject *object, MenuEventArg arg) {
  CmenuItem *item = static_cast<CmenuItem *>(object);
  if (!item || item->GetType() != kMenuTextbox) return 1;
  Ctextbox *box = static_cast<Ctextbox *>(item);
  const u32 cursor = box->GetCursor();
  // Backspace removes the character before the cursor, and a printable ASCII value from 32 to 126
  // is inserted at it. The cursor moves only when the edit succeeds, and any other value is
  // ignored.
  if (arg.value == kBackspaceKeyCode) {
    if (cursor > 0 && box->DeleteChar(cursor - 1)) box->SetCursor(cursor - 1);
  } else if (arg.value >= 32 && arg.value < 127) {
    if (box->InsertChar(cursor, static_cast<char>(arg.value), 1)) box->SetCursor(cursor + 1);
  }
  return 1;
}
