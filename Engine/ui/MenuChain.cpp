/*
 * Owns the menus of one chain in two lists and moves a menu between or within them by handing its
 * unique_ptr along, with the active list's front as the top menu. A load empties the chain, reads
 * a CHAIN block holding ACTIVE and INACTIVE blocks of MENU records and an optional DEPTH, and
 * empties it again on failure. Changes of order or membership end in Restack, which redoes depths
 * from the back of the active list forward. ProcessInput derives the button edge itself, raises
 * the menu clicked and feeds the top menu.
 */
#include "Engine/ui/MenuChain.h"

#include <algorithm>

#include "Engine/ui/2dLayers.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuFile.h"
#include "Platform/files.h"

namespace {

using MenuList = std::vector<std::unique_ptr<Cmenu>>;

MenuList::iterator Find(MenuList &list, const Cmenu *menu) {
  // Matched by pointer, so menus sharing a name stay apart.
  return std::find_if(list.begin(), list.end(), [menu](const auto &m) { return m.get() == menu; });
}

Cmenu *FindNamed(const MenuList &list, const char *name) {
  for (const auto &m : list)
    if (m->IsNamed(name)) return m.get();
  return nullptr;
}

// Moves the menu from one list to the front of another.
void MoveToFront(MenuList &from, MenuList &to, Cmenu *menu) {
  auto it = Find(from, menu);
  // The menu must be in `from`. Taking it out before inserting also serves from == to: active [A,
  // B, C] with C gives [C, A, B].
  std::unique_ptr<Cmenu> owned = std::move(*it);
  from.erase(it);
  to.insert(to.begin(), std::move(owned));
}

}  // namespace

CmenuChain::CmenuChain(C2dLayers *layers) : layers(layers) {}

CmenuChain::~CmenuChain() { DeleteAll(); }

void CmenuChain::DeleteAll() {
  // One at a time: a menu's widgets go before its background.
  while (!active.empty()) active.pop_back();
  while (!inactive.empty()) inactive.pop_back();
}

int CmenuChain::Load(const char *fileName, u8 isText) {
  FileHandle file = OpenFileHandle(fileName, isText ? "rt" : "rb");
  if (!file) return 0;
  return LoadStream(file.get(), isText);
}

int CmenuChain::LoadStream(FILE *file, u8 isText) {
  DeleteAll();
  const int result = isText ? LoadText(file) : LoadBinary(file);
  if (!result) DeleteAll();
  return result;
}

int CmenuChain::LoadText(FILE *file) {
  CmenuFile in(file, 1);
  return Load(in);
}

int CmenuChain::LoadBinary(FILE *file) {
  CmenuFile in(file, 0);
  return Load(in);
}

int CmenuChain::Load(CmenuFile &file) {
  static constexpr const char *kClass = "CmenuChain";
  enum Block { kNone, kActiveBlock, kInactiveBlock } block = kNone;
  bool chainOpened = false, activeSeen = false, inactiveSeen = false, depthSeen = false;
  for (;;) {
    u32 tag;
    const int r = file.ReadTag(&tag);
    // An input with no CHAIN tag at all loads as an empty chain; one that ends inside CHAIN fails.
    if (r == kTagEnd) {
      if (chainOpened) return file.Fail(kClass, "Missing /CHAIN #");
      Restack();
      return 1;
    }
    if (!chainOpened) {
      // The first tag must open the chain; a malformed one is reported as a missing CHAIN.
      if (r != kTagRead || tag != MenuTag::kChain) return file.Fail(kClass, "Missing CHAIN #");
      chainOpened = true;
      continue;
    }
    if (r == kTagMalformed) return file.Fail(kClass, "Unknown #");
    switch (tag) {
      case MenuTag::kActive:
        // Each block kind may open once, in either order.
        if (block == kActiveBlock) return file.Fail(kClass, "Active block already open");
        if (activeSeen) return file.Fail(kClass, "Limit of one ACTIVE # exceeded");
        activeSeen = true;
        block = kActiveBlock;
        break;
      case MenuTag::kInactive:
        if (block == kInactiveBlock) return file.Fail(kClass, "Inactive block already open");
        if (inactiveSeen) return file.Fail(kClass, "Limit of one INACTIVE # exceeded");
        inactiveSeen = true;
        block = kInactiveBlock;
        break;
      case MenuTag::kMenu: {
        if (block == kNone) return file.Fail(kClass, "Missing ACTIVE or INACTIVE # before MENU #");
        auto menu = std::make_unique<Cmenu>(this, layers);
        if (!file.LoadRecord(*menu)) return file.Fail(kClass, "Unable to load menu");
        Cmenu *loaded = menu.get();
        // Parked in the inactive list first because SetActive(1) reaches ActivateMenu, which only
        // takes menus found there.
        inactive.push_back(std::move(menu));
        // Each menu of the active block goes to the front as it loads, so the
        // last one listed ends on top.
        loaded->SetActive(block == kActiveBlock);
        break;
      }
      case MenuTag::kDepth: {
        if (depthSeen) return file.Fail(kClass, "Limit of one DEPTH tag exceeded");
        depthSeen = true;
        f32 d;
        if (!file.ReadFloat("depth=", &d)) return file.Fail(kClass, "Error reading file");
        // Only stored here; the final Restack applies it, so DEPTH may come after the menus.
        depth = d;
        break;
      }
      case MenuTag::kChainEnd:
        Restack();
        return 1;
      default:
        return file.Fail(kClass, "Unknown #");
    }
  }
}

Cmenu *CmenuChain::GetMenu(const char *name) const {
  if (Cmenu *m = FindNamed(active, name)) return m;
  return FindNamed(inactive, name);
}

Cmenu *CmenuChain::GetTopMenu() const { return active.empty() ? nullptr : active.front().get(); }

int CmenuChain::SetTopMenu(const char *name) { return RaiseMenu(FindNamed(active, name)); }

int CmenuChain::RaiseMenu(Cmenu *menu) {
  if (!menu) return 0;
  Cmenu *front = active.front().get();
  if (front == menu) return 1;
  front->FireTopChanged(0);
  menu->FireTopChanged(1);
  // Same-list move: the raised menu goes to index 0 and the others keep their order.
  MoveToFront(active, active, menu);
  Restack();
  return 1;
}

int CmenuChain::Activate(const char *name) { return ActivateMenu(FindNamed(inactive, name)); }

int CmenuChain::Deactivate(const char *name) { return DeactivateMenu(FindNamed(active, name)); }

int CmenuChain::ActivateMenu(Cmenu *menu) {
  if (!menu || Find(inactive, menu) == inactive.end()) return 0;
  // Flag first, then list: the flag tracks which list the menu is in.
  menu->SetActiveFlag(1);
  if (!active.empty()) active.front()->FireTopChanged(0);
  MoveToFront(inactive, active, menu);
  Restack();
  return 1;
}

int CmenuChain::DeactivateMenu(Cmenu *menu) {
  if (!menu || Find(active, menu) == active.end()) return 0;
  menu->SetActiveFlag(0);
  // Only losing the top hands it on: with active [A, B, C], deactivating A tells B top-changed(1),
  // while deactivating B tells nobody.
  if (active.size() > 1 && active.front().get() == menu) active[1]->FireTopChanged(1);
  MoveToFront(active, inactive, menu);
  Restack();
  return 1;
}

void CmenuChain::SetDepth(f32 d) {
  depth = d;
  // Back to front: three active menus at d = 100 get 100, 95 and 90, the top one the smallest.
  f32 at = d;
  for (auto it = active.rbegin(); it != active.rend(); ++it) {
    (*it)->SetDepth(at);
    at -= kMenuDepthStep;
  }
  if (layers) layers->Sort(0);
}

void CmenuChain::ProcessInput(const MenuInput *input, u32 keyCount, const i32 *keys) {
  if (active.empty() || !input) return;
  const u8 button = input->button ? 1 : 0;
  if (button && !lastButton) {
    const ScreenPoint point{input->x, input->y};
    // Searched front to back; the first menu under the pointer stops the search, so a disabled
    // menu shields the ones behind it from being raised.
    for (const auto &m : active) {
      if (!m->ContainsPoint(point)) continue;
      if (!m->IsDisabled()) RaiseMenu(m.get());
      break;
    }
  }
  Cmenu *top = active.front().get();
  if (!top->IsDisabled()) {
    // A copy, so the caller's input is untouched; `changed` is the edge against the chain's last
    // button.
    MenuInput seen = *input;
    seen.button = button;
    seen.changed = button != lastButton;
    top->ProcessInput(&seen, keyCount, keys);
  }
  // Stored even when the top menu is disabled, so a press it skipped is not replayed next step.
  lastX = input->x;
  lastY = input->y;
  lastButton = button;
}

void CmenuChain::ResetInput() {
  lastX = lastY = 0;
  lastButton = 0;
  for (auto &m : active) m->ResetInput();
}
