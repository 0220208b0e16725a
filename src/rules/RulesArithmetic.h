#pragma once
// Rules arithmetic on the 512 scale and the small rule helpers shared by the
// simulation, the AI and the map.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/CheckedFormat.h"

// The text of the last rules message (invalid arguments of COM_CheckTrait,
// the soldier actions' bookkeeping notes). Only the last one is kept.
const std::string& RulesMessageBuffer();
// Formats a message into the buffer through the checked formatter, cut to
// kRulesMessageLength bytes; a format that does not fit its arguments is
// stored as it stands.
inline constexpr size_t kRulesMessageLength = 255;
void FormatRulesMessage(std::string_view format, std::initializer_list<FormatArg> args);

// Moves a 0..511 value by a modifier on the 512 scale; the result is kept within 0..511.
int16_t COM_ModifyTrait(int16_t v, int16_t m);
int16_t COM_ScaleByStat(int16_t v, int16_t stat, int16_t weight);
int16_t COM_RollDice();
int16_t COM_Roll128();
int16_t COM_GradeRoll(int16_t roll, int16_t v);
int16_t COM_CheckTrait(int16_t a, int16_t b);

int16_t TraitLevelToValue(int8_t level);
int16_t TraitValueToLevel(int16_t v);
int16_t QuantizeTraitValue(int16_t v);
// A 512-scale value converted to 0..127 by fixed bands.
int16_t TraitValueTo128(int16_t v);
int16_t Trait128ToValue(int16_t x);
int16_t ValueBand0To10(int16_t v);
int16_t RandomOutcomeSplit(int16_t a, int16_t b);
int16_t StrengthRatioModifier(int16_t a, int16_t b);
uint8_t RotateDirectionMask(uint8_t mask, int n);
// 0 gives 1, 1 gives 0, any other value 255.
uint8_t OtherSide(int side);
int16_t ScaleActionDuration(int16_t load, int16_t condition, int16_t t);
int16_t AverageProtection(uint8_t mask, const int16_t first[8], const int16_t second[8], bool weighted);
int ElementOfPixel(int x, int y);
