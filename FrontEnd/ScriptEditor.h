// The camera-script editor: a development screen for authoring camera scripts.
//
// A menu chain loaded from "ScriptEditorMenu.txt" (menu "SCRIPT_EDITOR")
// plays, steps through, edits, loads and saves a script on one camera; its
// texts show the camera's position and direction and the current waypoint.
// The script starts as "Scripts/DefaultScript.txt". The file that LOAD and
// SAVE use is the name typed into the "SCRIPT_NAME" box (the default script's
// name until something else is typed); SAVE writes the script as a loop named
// "default". EDIT_POS_DIR hands the camera to the free camera; the pose it
// brings back becomes the current waypoint's position and direction.
//
// Nothing in the program opens the editor: a developer's build calls
// SetScriptEditor with an initialised editor, then EnterScriptEditor.
#pragma once
#include <memory>

#include "Engine/graphics/CameraScript.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItemCallback.h"
#include "Platform/types.h"

class Ccamera;

class CscriptEditor : public CmenuChain {
 public:
  static constexpr u32 kFileNameSize = 128;

  explicit CscriptEditor(C2dLayers *layers);

  // Loads the default script onto the camera and the editor's menu, shows
  // it and binds its buttons. 0 (after a box) when the script cannot be
  // allocated or the menu file cannot be loaded.
  int Init(u32 cameraIndex);

  // One step: the texts, the cursor (mouse and arrow keys), clicks and typing.
  void Tick();

  // The button actions.
  void Play();
  void Forward();
  void Rewind();
  void Stop();
  void Pause();
  int SaveScript();
  int LoadScript();
  void AddWaypoint();
  void DeleteWaypoint();
  void EditPositionAndDirection();
  void Exit();
  // The free camera's pose for the current waypoint (the first one of an
  // empty script); its link and leg length stay.
  void ApplyPose(const Waypoint &pose);

  // The "CUR WAY= %d " text of the current waypoint.
  void ShowCurrentWaypoint();
  // The file LOAD and SAVE use, cut to the buffer.
  void GetFileName(char *buffer, u32 size) const;

  CcameraScript *GetScript() const { return script.get(); }
  Ccamera *GetCamera() const;

 private:
  void SetLabel(const char *item, const char *text);
  // The camera to the current waypoint's position and direction.
  void GoToCurrentWaypoint();

  u32 cameraIndex = 1;
  std::unique_ptr<CcameraScript> script;
};

CscriptEditor *GetScriptEditor();
void SetScriptEditor(CscriptEditor *editor);

// Makes the editor the game's state function and shows its menu and the
// cursor; a pose handed in (from the free camera) is applied first.
void EnterScriptEditor(const Waypoint *pose);
// The editor's state function; returns 1.
int ScriptEditorFrame();

// The typed-name box: printable keys insert at the cursor, backspace
// (key code 1337) deletes before it.
int OnScriptNameKey(CmenuObject *object, MenuEventArg arg);
