// The garage's STATS page: what Cgarage::ShowStats draws into the menu
// "STATS" of its main chain.
//
// Every page names the part ("ObjectName"), fills up to four rows
// ("StatName1".."StatName4" with bars "StatValue1".."StatValue3"), shows up
// to three pips for the part's slot class ("StatValue41".."StatValue43") and,
// for a chassis, the slot classes it offers ("EngineSlotValue" ...). A bar is
// the value over the largest value of that statistic in the catalogue, at
// most kStatBarWidth wide. Each page sets every element, so nothing of the
// page before stays.
#pragma once
#include "Platform/types.h"

// Indices of Cgarage::statMax.
enum GarageStat : u32 {
  kStatChassisArmor = 0,
  kStatChassisTurnAngle = 1,
  kStatEngineSpeed = 2,
  kStatShieldMaxCharge = 3,
  kStatShieldChargeRate = 4,
  kStatFluxSpeedBoost = 5,
  kStatFluxMaxCharge = 6,
  kStatFluxChargeRate = 7,
  kStatNeonDamage = 8,
  kStatNeonDuration = 9
};

// Indices of Cgarage::statLayout.
enum GarageStatLayout : u32 {
  kLayoutUnused = 0,
  kLayoutPipX = 1,  // three x positions
  kLayoutRowY = 4,  // four row y positions
  kLayoutBarHeight = 8
};

constexpr f32 kStatBarWidth = 0.23f;

// The width of a bar for a value against its maximum; 0 when the maximum is
// 0 (a catalogue without that statistic).
f32 GarageBarWidth(f32 value, f32 maximum);
