#include "FrontEnd/Garage.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuItem.h"

namespace {

// Every name read from the file fits this with its terminator.
using NameBuffer = char[Cgarage::kNameMax + 1];

// A literal key with nothing to convert: %n tells whether it all matched.
int ScanKey(FILE *file, const char *pattern) {
  int end = -1;
  if (std::fscanf(file, pattern, &end) == EOF) return 0;
  return end >= 0;
}

// A name up to the next comma, which is consumed. A name longer than the
// buffer is refused rather than split into two names.
int ScanCommaName(FILE *file, int skipBlanks, std::string &out) {
  NameBuffer name;
  char comma = 0;
  if (std::fscanf(file, skipBlanks ? " %259[^,]%c" : "%259[^,]%c", name, &comma) != 2 || comma != ',') return 0;
  out = name;
  return 1;
}

// One word ended by a blank, a line end or the end of the file.
int ScanWordName(FILE *file, std::string *out) {
  NameBuffer name;
  if (std::fscanf(file, " %259s", name) != 1) return 0;
  const int next = std::fgetc(file);
  if (next != EOF) {
    if (!std::isspace(next)) return 0;
    std::ungetc(next, file);
  }
  if (out) *out = name;
  return 1;
}

// "key=" followed by `count` names: all but the last comma-ended.
int ScanNameList(FILE *file, const char *keyPattern, std::string *names, u32 count) {
  if (!ScanKey(file, keyPattern)) return 0;
  for (u32 i = 0; i + 1 < count; ++i)
    if (!ScanCommaName(file, i > 0, names[i])) return 0;
  return ScanWordName(file, &names[count - 1]);
}

int ScanCount(FILE *file, const char *pattern, u32 *value) { return std::fscanf(file, pattern, value) == 1; }

// The named menu's item of the given kind, or null.
CmenuItem *FindItem(CmenuChain &chain, const char *menuName, const char *itemName, int type) {
  Cmenu *menu = chain.GetMenu(menuName);
  if (!menu) return nullptr;
  CmenuItem *item = menu->GetItem(itemName);
  return item && item->GetType() == type ? item : nullptr;
}

}  // namespace

Cgarage::Cgarage(C2dLayers *layers) : mainChain(layers), selectionChain(layers), inventoryChain(layers) {}

// Members go in reverse order: the price lists and names, then the
// inventory, selection and main chains. The preview and the drag icon belong
// to the graphics system's lists and are not freed here.
Cgarage::~Cgarage() = default;

void Cgarage::Clear() {
  inventoryChain.Clear();
  selectionChain.Clear();
  mainChain.Clear();
  for (std::string *table : {texNames, texNamesB, texNamesH})
    for (u32 i = 0; i < kChassisIcons; ++i) table[i].clear();
  for (std::string &name : baseTex) name.clear();
  for (u32 type = kGarageShield; type < kGaragePartTypes; ++type) *IconsOf(type) = PartIcons{};
  for (std::vector<u32> &list : prices) list.clear();
  flags = 0;
}

Cgarage::PartIcons *Cgarage::IconsOf(u32 type) {
  switch (type) {
    case kGarageShield: return &shieldIcons;
    case kGarageEngine: return &engineIcons;
    case kGarageFluxDrive: return &fluxDriveIcons;
    case kGarageNeon: return &neonIcons;
    default: return nullptr;
  }
}

const Cgarage::PartIcons &Cgarage::GetPartIcons(u32 type) const {
  static const PartIcons kNone;
  switch (type) {
    case kGarageShield: return shieldIcons;
    case kGarageEngine: return engineIcons;
    case kGarageFluxDrive: return fluxDriveIcons;
    case kGarageNeon: return neonIcons;
    default: return kNone;
  }
}

u32 Cgarage::SlotClassIndex(i32 slots) {
  if (slots == 2) return 1;
  if (slots == 3) return 2;
  return 0;
}

int Cgarage::GetPrice(u32 type, u32 partId, u32 *price) const {
  if (type >= kGaragePartTypes || partId >= prices[type].size()) return 0;
  *price = prices[type][partId];
  return 1;
}

int Cgarage::Load(FILE *file, u8 isText) {
  // A second load starts from scratch rather than appending prices.
  Clear();
  int ok = isText ? LoadText(file) : LoadBinary(file);
  if (ok) ok = InitInterface();
  if (!ok) {
    Clear();
    return 0;
  }
  flags |= kFlagLoaded;
  return 1;
}

int Cgarage::LoadBinary(FILE *) { return 1; }

int Cgarage::LoadText(FILE *file) {
  if (!file) return 0;
  int haveGarage = 0, haveInterface = 0;
  for (;;) {
    NameBuffer word;
    if (std::fscanf(file, " <%259s", word) != 1) return 0;
    char *close = std::strchr(word, '>');
    if (!close) return 0;
    *close = '\0';
    if (std::strcmp(word, "GARAGE") == 0) {
      if (haveGarage) return 0;
      if (!LoadChassis(file) || !LoadShields(file) || !LoadEngines(file) || !LoadFluxDrives(file) ||
          !LoadNeons(file))
        return 0;
      haveGarage = 1;
    } else if (std::strcmp(word, "INTERFACE") == 0) {
      if (haveInterface) return 0;
      if (!mainChain.LoadStream(file, 1) || !inventoryChain.LoadStream(file, 1) ||
          !selectionChain.LoadStream(file, 1))
        return 0;
      haveInterface = 1;
    } else if (std::strcmp(word, "END") == 0) {
      return haveGarage && haveInterface;
    } else {
      return 0;
    }
  }
}

int Cgarage::LoadPrices(FILE *file, u32 type, u32 count) {
  // The count is not trusted for a reservation: prices are appended as
  // they scan, so a wild count ends at the end of the file.
  for (u32 i = 0; i < count; ++i) {
    u32 price = 0;
    if (std::fscanf(file, " price=%u", &price) != 1) return 0;
    prices[type].push_back(price);
  }
  return 1;
}

int Cgarage::LoadChassisTextures(FILE *file) {
  return ScanNameList(file, " texNames=%n", texNames, kChassisIcons) &&
         ScanNameList(file, " texNamesB=%n", texNamesB, kChassisIcons) &&
         ScanNameList(file, " texNamesH=%n", texNamesH, kChassisIcons);
}

int Cgarage::LoadPartTextures(FILE *file, u32 type, std::string names[kClassIcons],
                              std::string namesB[kClassIcons]) {
  if (type >= kGaragePartTypes) return 0;
  if (!ScanKey(file, " baseTex=%n") || !ScanWordName(file, &baseTex[type])) return 0;
  return ScanNameList(file, " texNames=%n", names, kClassIcons) &&
         ScanNameList(file, " texNamesB=%n", namesB, kClassIcons);
}

int Cgarage::LoadChassis(FILE *file) {
  u32 count = 0;
  if (!ScanCount(file, " numChassis=%u", &count)) return 0;
  if (!ScanKey(file, " texNameB=%n") || !ScanWordName(file, nullptr)) return 0;
  if (!LoadChassisTextures(file)) return 0;
  return LoadPrices(file, kGarageChassis, count);
}

int Cgarage::LoadPartBlock(FILE *file, u32 type, const char *countKey) {
  u32 count = 0;
  if (!ScanCount(file, countKey, &count)) return 0;
  PartIcons *icons = IconsOf(type);
  if (!LoadPartTextures(file, type, icons->texNames, icons->texNamesB)) return 0;
  return LoadPrices(file, type, count);
}

int Cgarage::LoadShields(FILE *file) { return LoadPartBlock(file, kGarageShield, " numShields=%u"); }
int Cgarage::LoadEngines(FILE *file) { return LoadPartBlock(file, kGarageEngine, " numEngines=%u"); }
int Cgarage::LoadFluxDrives(FILE *file) { return LoadPartBlock(file, kGarageFluxDrive, " numFluxDrives=%u"); }
int Cgarage::LoadNeons(FILE *file) { return LoadPartBlock(file, kGarageNeon, " numNeons=%u"); }

int Cgarage::InitInterface() {
  // The icons of INVENTORY and the three choices are dragged; their user
  // data holds the grab offset (two floats).
  for (const char *name : {"Chassis", "Shield", "Engine", "FluxDrive", "Neon"}) {
    CmenuItem *item = FindItem(inventoryChain, "INVENTORY", name, kMenuButton);
    if (!item || !item->AllocData(8)) return 0;
    item->SetPressCallback(OnInventoryPress);
    item->SetDragCallback(OnPartIconDrag);
    item->SetReleaseCallback(OnInventoryRelease);
  }
  const MenuItemCallback choicePress[3] = {OnChoice1Press, OnChoice2Press, OnChoice3Press};
  for (u32 i = 0; i < 3; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Choice%u", i + 1);
    CmenuItem *button = FindItem(selectionChain, "SELECTION", name, kMenuButton);
    if (!button || !button->AllocData(8)) return 0;
    button->SetPressCallback(OnChoicePress);
    button->SetDragCallback(OnPartIconDrag);
    button->SetReleaseCallback(OnChoiceRelease);
    for (const char *suffix : {"Text", "Money"}) {
      std::snprintf(name, sizeof name, "Choice%u%s", i + 1, suffix);
      CmenuItem *box = FindItem(selectionChain, "SELECTION", name, kMenuTextbox);
      if (!box) return 0;
      box->SetPressCallback(choicePress[i]);
    }
  }
  const struct {
    CmenuChain *chain;
    const char *menu, *item;
    MenuItemCallback release;
  } buttons[] = {
      {&selectionChain, "SELECTION", "UpButton", OnUpButtonClick},
      {&selectionChain, "SELECTION", "DownButton", OnDownButtonClick},
      {&mainChain, "MAIN", "3D", nullptr},
      {&mainChain, "MAIN", "ChassisTab", OnChassisTabClick},
      {&mainChain, "MAIN", "ShieldTab", OnShieldTabClick},
      {&mainChain, "MAIN", "EngineTab", OnEngineTabClick},
      {&mainChain, "MAIN", "FluxTab", OnFluxTabClick},
      {&mainChain, "MAIN", "NeonTab", OnNeonTabClick},
      {&mainChain, "MAIN", "Exit", OnExitClick},
      {&mainChain, "MAIN", "BuyButton", OnBuyButtonClick},
  };
  for (const auto &b : buttons) {
    CmenuItem *item = FindItem(*b.chain, b.menu, b.item, kMenuButton);
    if (!item) return 0;
    if (b.release) item->SetReleaseCallback(b.release);
  }

  // The preview is drawn into the third render target and seen through "3D".
  CmenuItem *view = FindItem(mainChain, "MAIN", "3D", kMenuButton);
  if (view->GetGraphic()) view->GetGraphic()->SetTexture("offscreen2", 0, 0);
  return 1;
}
