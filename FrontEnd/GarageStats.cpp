/*
 * Fills the "STATS" menu with the figures of one catalogue part, scaling each bar against the
 * largest value of that figure across the whole catalogue. ResetStats zeroes the maxima and copies
 * the default layout into statLayout, and ComputeStatMaxima then raises the maxima from the parts
 * data; until it has run every maximum is 0 and every visible bar has zero width. ShowStats
 * dispatches on the part kind to a page method, which drives a short-lived StatsPage over the menu
 * to set captions, bars, slot pips and the chassis slot block.
 */
#include "FrontEnd/GarageStats.h"

#include <cstdio>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "FrontEnd/Garage.h"
#include "Game/data/PartsData.h"

namespace {

// Default layout copied into statLayout by ResetStats; StatsPage reads it through the
// kLayoutBarHeight, kLayoutPipX and kLayoutRowY offsets.
constexpr f32 kLayout[Cgarage::kStatLayoutCount] = {0.455f,   0.225f, 0.3175f, 0.41f, 0.62125f,
                                                    0.6775f, 0.73375f, 0.79f, 0.04f};

// Whole-number statistics compare as unsigned, as the maxima are taken.
f32 Whole(i32 v) { return static_cast<f32>(static_cast<u32>(v)); }

// One page being drawn into "STATS"; elements the menu lacks are skipped.
class StatsPage {
 public:
  // Holds the menu and layout pointers without owning them, so it must not outlive the Cgarage
  // whose statLayout it reads.
  StatsPage(Cmenu *menu, const f32 *layout) : menu(menu), layout(layout) {}

  // Any item that is missing or is not a button yields null, which turns every setter below into a
  // no-op for that name.
  Cbutton *Button(const char *name) const {
    CmenuItem *item = menu->GetItem(name);
    return item && item->GetType() == kMenuButton ? static_cast<Cbutton *>(item) : nullptr;
  }

  void SetLabel(const char *name, const char *text) const {
    if (Cbutton *b = Button(name)) b->SetString(text);
  }

  void Show(const char *name, u8 on) const {
    if (Cbutton *b = Button(name)) b->SetVisible(on);
  }

  // Row 1..4: a null caption hides the row's name.
  void RowName(u32 row, const char *caption) const {
    char name[16];
    std::snprintf(name, sizeof name, "StatName%u", row);
    if (caption) SetLabel(name, caption);
    Show(name, caption != nullptr);
  }

  // Row 1..3: a negative maximum hides the row's bar.
  void Bar(u32 row, f32 value, f32 maximum) const {
    char name[16];
    std::snprintf(name, sizeof name, "StatValue%u", row);
    Cbutton *b = Button(name);
    if (!b) return;
    // HideBar passes -1 to reach this branch. A maximum of exactly 0 still shows the bar, at the
    // zero width GarageBarWidth returns.
    if (maximum < 0) {
      b->SetVisible(0);
      return;
    }
    b->SetVisible(1);
    if (C2dGraphic *g = b->GetGraphic()) g->SetSize(GarageBarWidth(value, maximum), layout[kLayoutBarHeight]);
  }

  void HideBar(u32 row) const { Bar(row, 0, -1); }

  // Pips for a slot class at the y of a row; row 0 hides them.
  void Pips(u32 slots, u32 row) const {
    static const char *const kPips[3] = {"StatValue41", "StatValue42", "StatValue43"};
    for (u32 i = 0; i < 3; ++i) {
      Cbutton *b = Button(kPips[i]);
      C2dGraphic *g = b ? b->GetGraphic() : nullptr;
      if (!g) continue;
      // The first pip shows for any visible row, even for slot class 0; a further pip shows only
      // while slots exceeds its index, so slots 2 shows pips 0 and 1 and hides pip 2.
      const u8 on = row != 0 && (i == 0 || slots > i);
      g->SetVisible(on);
      // Pips take the y of the given row, so each part's slot caption and its pips line up.
      if (row != 0) g->SetPosition(layout[kLayoutPipX + i], layout[kLayoutRowY + row - 1]);
    }
  }

  void ChassisBlock(const ChassisInfo *chassis) const {
    static const char *const kCaptions[5] = {"SlotsString", "EngineSlotString", "ShieldSlotString", "FluxSlotString",
                                             "NeonSlotString"};
    static const char *const kValues[4] = {"EngineSlotValue", "ShieldSlotValue", "FluxSlotValue", "NeonSlotValue"};
    // A null chassis hides the five captions and the four values alike.
    for (const char *name : kCaptions) Show(name, chassis != nullptr);
    for (u32 i = 0; i < 4; ++i) {
      if (chassis) {
        // The order matches kValues: engine, shield, flux drive, neon.
        const i32 slots[4] = {chassis->engineSlots, chassis->shieldSlots, chassis->fluxDriveSlots, chassis->neonSlots};
        char text[16];
        std::snprintf(text, sizeof text, "%i", slots[i]);
        SetLabel(kValues[i], text);
      }
      Show(kValues[i], chassis != nullptr);
    }
  }

 private:
  Cmenu *menu;
  const f32 *layout;
};

Cmenu *StatsMenu(Cgarage &garage) { return garage.mainChain.GetMenu("STATS"); }

}  // namespace

// The bar is linear in value: 30 against a maximum of 60 gives half of kStatBarWidth. A zero,
// negative or NaN maximum gives 0, so no division by zero is done.
f32 GarageBarWidth(f32 value, f32 maximum) {
  if (!(maximum > 0)) return 0;
  return value / maximum * kStatBarWidth;
}

// Must come before ComputeStatMaxima, which only ever raises the maxima.
void Cgarage::ResetStats() {
  for (f32 &m : statMax) m = 0;
  for (u32 i = 0; i < kStatLayoutCount; ++i) statLayout[i] = kLayout[i];
}

// A catalogue that is empty for a kind leaves that kind's maxima at whatever ResetStats set.
void Cgarage::ComputeStatMaxima(const CpartsData &parts) {
  auto raise = [this](u32 stat, f32 value) {
    if (value > statMax[stat]) statMax[stat] = value;
  };
  for (const ChassisInfo &c : parts.chassis) {
    raise(kStatChassisArmor, Whole(c.armor));
    raise(kStatChassisTurnAngle, Whole(c.turnAngle));
  }
  for (const EngineInfo &e : parts.engines) raise(kStatEngineSpeed, Whole(e.speed));
  for (const ShieldInfo &s : parts.shields) {
    raise(kStatShieldMaxCharge, Whole(s.maxCharge));
    raise(kStatShieldChargeRate, s.chargeRate);
  }
  for (const FluxDriveInfo &f : parts.fluxDrives) {
    raise(kStatFluxSpeedBoost, Whole(f.speedBoost));
    raise(kStatFluxMaxCharge, Whole(f.maxCharge));
    raise(kStatFluxChargeRate, f.chargeRate);
  }
  for (const NeonInfo &n : parts.neons) {
    raise(kStatNeonDamage, Whole(n.damage));
    raise(kStatNeonDuration, Whole(n.duration));
  }
}

// An unknown kind returns 0 and leaves the page untouched. Each page method also returns 0,
// without drawing, when the parts data or the menu is missing or the id lies outside its
// catalogue.
int Cgarage::ShowStats(u32 type, u32 partId) {
  switch (type) {
    case kGarageChassis: return ShowChassisStats(partId);
    case kGarageShield: return ShowShieldStats(partId);
    case kGarageEngine: return ShowEngineStats(partId);
    case kGarageFluxDrive: return ShowFluxDriveStats(partId);
    case kGarageNeon: return ShowNeonStats(partId);
    default: return 0;
  }
}

// Rows 3 and 4 and the pips are hidden; the chassis block shows the slot classes this hull offers.
int Cgarage::ShowChassisStats(u32 partId) {
  const CpartsData *parts = GetPartsData();
  Cmenu *menu = StatsMenu(*this);
  if (!parts || !menu || partId >= parts->chassis.size()) return 0;
  const ChassisInfo &c = parts->chassis[partId];
  StatsPage page(menu, statLayout);
  page.SetLabel("ObjectName", c.name);
  page.RowName(1, "Armor");
  page.Bar(1, Whole(c.armor), statMax[kStatChassisArmor]);
  page.RowName(2, "Turn Speed");
  page.Bar(2, Whole(c.turnAngle), statMax[kStatChassisTurnAngle]);
  page.RowName(3, nullptr);
  page.HideBar(3);
  page.RowName(4, nullptr);
  page.Pips(0, 0);
  page.ChassisBlock(&c);
  return 1;
}

// The "Slots" caption sits on row 3 with its bar hidden, so only the pips show there.
int Cgarage::ShowShieldStats(u32 partId) {
  const CpartsData *parts = GetPartsData();
  Cmenu *menu = StatsMenu(*this);
  if (!parts || !menu || partId >= parts->shields.size()) return 0;
  const ShieldInfo &s = parts->shields[partId];
  StatsPage page(menu, statLayout);
  page.SetLabel("ObjectName", s.name);
  page.RowName(1, "Max Charge");
  page.Bar(1, Whole(s.maxCharge), statMax[kStatShieldMaxCharge]);
  page.RowName(2, "Charge Rate");
  page.Bar(2, s.chargeRate, statMax[kStatShieldChargeRate]);
  page.RowName(3, "Slots");
  page.HideBar(3);
  page.RowName(4, nullptr);
  page.Pips(static_cast<u32>(s.slots), 3);
  page.ChassisBlock(nullptr);
  return 1;
}

int Cgarage::ShowEngineStats(u32 partId) {
  const CpartsData *parts = GetPartsData();
  Cmenu *menu = StatsMenu(*this);
  if (!parts || !menu || partId >= parts->engines.size()) return 0;
  const EngineInfo &e = parts->engines[partId];
  StatsPage page(menu, statLayout);
  page.SetLabel("ObjectName", e.name);
  page.RowName(1, "Speed");
  page.Bar(1, Whole(e.speed), statMax[kStatEngineSpeed]);
  page.RowName(2, "Slots");
  page.HideBar(2);
  page.RowName(3, nullptr);
  page.HideBar(3);
  page.RowName(4, nullptr);
  page.Pips(static_cast<u32>(e.slots), 2);
  page.ChassisBlock(nullptr);
  return 1;
}

// The only page using all four rows, with three bars plus the slot pips on row 4.
int Cgarage::ShowFluxDriveStats(u32 partId) {
  const CpartsData *parts = GetPartsData();
  Cmenu *menu = StatsMenu(*this);
  if (!parts || !menu || partId >= parts->fluxDrives.size()) return 0;
  const FluxDriveInfo &f = parts->fluxDrives[partId];
  StatsPage page(menu, statLayout);
  page.SetLabel("ObjectName", f.name);
  page.RowName(1, "Boost Speed");
  page.Bar(1, Whole(f.speedBoost), statMax[kStatFluxSpeedBoost]);
  page.RowName(2, "Max Charge");
  page.Bar(2, Whole(f.maxCharge), statMax[kStatFluxMaxCharge]);
  page.RowName(3, "Charge Rate");
  page.Bar(3, f.chargeRate, statMax[kStatFluxChargeRate]);
  page.RowName(4, "Slots");
  page.Pips(static_cast<u32>(f.slots), 4);
  page.ChassisBlock(nullptr);
  return 1;
}

int Cgarage::ShowNeonStats(u32 partId) {
  const CpartsData *parts = GetPartsData();
  Cmenu *menu = StatsMenu(*this);
  if (!parts || !menu || partId >= parts->neons.size()) return 0;
  const NeonInfo &n = parts->neons[partId];
  StatsPage page(menu, statLayout);
  page.SetLabel("ObjectName", n.name);
  page.RowName(1, "Damage");
  page.Bar(1, Whole(n.damage), statMax[kStatNeonDamage]);
  page.RowName(2, "Duration");
  page.Bar(2, Whole(n.duration), statMax[kStatNeonDuration]);
  page.RowName(3, "Slots");
  page.HideBar(3);
  page.RowName(4, nullptr);
  page.Pips(static_cast<u32>(n.slots), 3);
  page.ChassisBlock(nullptr);
  return 1;
}
