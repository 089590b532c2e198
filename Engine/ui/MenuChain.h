// CmenuChain: every menu of one menu file.
//
// The chain keeps its menus in two lists: the active ones, shown and stacked
// with the front (top) menu drawn over the rest, and the inactive ones,
// hidden. Each step the front end hands the chain the pointer and any keys;
// a fresh press on a menu behind the top one first raises it, then the top
// menu gets the input (unless it is disabled).
//
// Depths: with chain depth d the back menu of the active list gets d and each
// menu nearer the front 5 less, so the top menu has the smallest depth; layer
// 0 is re-sorted after every restack. Inactive menus keep what they had.
//
// The game object holds two chains by value; the front end loads them from
// "menu.txt" and "menu2.txt" and binds callbacks by menu and widget name.
#pragma once
#include <cstdio>
#include <memory>
#include <vector>

#include "Engine/ui/MenuInput.h"
#include "Platform/types.h"

class C2dLayers;
class Cmenu;
class CmenuFile;

class CmenuChain {
 public:
  static constexpr f32 kMenuDepthStep = 5.0f;

  explicit CmenuChain(C2dLayers *layers);
  // Deletes every menu of both lists.
  ~CmenuChain();
  CmenuChain(const CmenuChain &) = delete;
  CmenuChain &operator=(const CmenuChain &) = delete;

  // Opens the file ("rt" for the text format, "rb" for the binary one) and
  // loads it; 0 when it cannot be opened or does not load.
  int Load(const char *fileName, u8 isText);
  // Replaces the whole chain by what the stream holds; a failed load leaves
  // the chain empty.
  int LoadStream(FILE *file, u8 isText);
  int LoadText(FILE *file);
  int LoadBinary(FILE *file);
  // Deletes every menu: the chain is as constructed, at its current depth.
  void Clear() { DeleteAll(); }

  // The active list first, then the inactive one; null when absent.
  Cmenu *GetMenu(const char *name) const;
  // The front active menu; null when none is active.
  Cmenu *GetTopMenu() const;
  u32 GetActiveCount() const { return static_cast<u32>(active.size()); }
  u32 GetInactiveCount() const { return static_cast<u32>(inactive.size()); }
  // Active menus from the front (0) back; inactive ones in list order.
  Cmenu *GetActiveAt(u32 i) const { return i < active.size() ? active[i].get() : nullptr; }
  Cmenu *GetInactiveAt(u32 i) const { return i < inactive.size() ? inactive[i].get() : nullptr; }

  // Brings an active menu to the front: top-changed(0) for the old front,
  // top-changed(1) for it. 0 when no active menu has the name.
  int SetTopMenu(const char *name);
  // Moves an inactive menu to the front of the active list (the old front
  // gets top-changed(0); the new one gets no event). 0 when none has the name.
  int Activate(const char *name);
  // Moves an active menu to the front of the inactive list; when it was in
  // front of others, the one behind it gets top-changed(1).
  int Deactivate(const char *name);

  void GetDepth(f32 *d) const { *d = depth; }
  // Stores d and restacks the active menus from it.
  void SetDepth(f32 d);
  // Restacks at the current depth (after a menu gained widgets or moved).
  void Restack() { SetDepth(depth); }

  // The step's input: `keys` (keyCount codes) go to the top menu's focused
  // widget. The chain fills in `changed` itself.
  void ProcessInput(const MenuInput *input, u32 keyCount, const i32 *keys);
  void ResetInput();

  // What Cmenu::SetActive uses: the same as Activate / Deactivate for this
  // very menu (names need not be unique).
  int ActivateMenu(Cmenu *menu);
  int DeactivateMenu(Cmenu *menu);

  C2dLayers *GetLayers() const { return layers; }

 private:
  using MenuList = std::vector<std::unique_ptr<Cmenu>>;

  int Load(CmenuFile &file);
  int RaiseMenu(Cmenu *menu);
  void DeleteAll();

  MenuList active;  // front (index 0) = top
  MenuList inactive;
  // A file without DEPTH stacks from whatever the chain held before.
  f32 depth = 0;
  C2dLayers *layers;
  f32 lastX = 0, lastY = 0;
  u8 lastButton = 0;
};
