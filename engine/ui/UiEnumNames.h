/*
 * Maps the names used in data to enumerator values, one EnumNames specialization per UI
 * enumeration. Each List returns a table that is built on its first call and lives until the
 * program ends, so callers may keep the reference. The numbers are written by hand and must be
 * changed together with the enumerators they mirror. A specialization has to be visible before
 * code that uses EnumNames for that type, which is why Selectable.cpp includes this header for its
 * `direction` and `contentType` fields.
 */
#pragma once
// Names of the UI's enumerations in data ("alignment": "MiddleCenter"); numbers work as well.
#include <string>
#include <utility>
#include <vector>

#include "engine/templates/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Selectable.h"

namespace cf {

template <>
struct EnumNames<Canvas::ScaleMode> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> n = {{"ConstantPixelSize", 0},
                                                               {"ScaleWithScreenSize", 1}};
    return n;
  }
};

template <>
struct EnumNames<Image::Type> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> n = {{"Simple", 0}, {"Filled", 1}};
    return n;
  }
};

template <>
struct EnumNames<Image::FillMethod> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> n = {
        {"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}};
    return n;
  }
};

// The order carries meaning: UiRenderer takes the column from the value modulo 3 and the row from
// the value divided by 3, so LowerCenter, 7, is column 1 of row 2. Renumbering would misplace
// texts.
template <>
struct EnumNames<Text::Anchor> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> n = {
        {"UpperLeft", 0},   {"UpperCenter", 1}, {"UpperRight", 2},  {"MiddleLeft", 3}, {"MiddleCenter", 4},
        {"MiddleRight", 5}, {"LowerLeft", 6},   {"LowerCenter", 7}, {"LowerRight", 8}};
    return n;
  }
};

// The values match the explicit ones in Slider::Direction, so a name and its number in data select
// the same direction.
template <>
struct EnumNames<Slider::Direction> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> n = {
        {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
    return n;
  }
};

template <>
struct EnumNames<InputField::ContentType> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> n = {
        {"Standard", 0}, {"IntegerNumber", 1}, {"DecimalNumber", 2}};
    return n;
  }
};

template <>
struct EnumNames<GridLayoutGroup::Corner> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> n = {
        {"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}};
    return n;
  }
};

template <>
struct EnumNames<GridLayoutGroup::Axis> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> n = {{"Horizontal", 0}, {"Vertical", 1}};
    return n;
  }
};

template <>
struct EnumNames<GridLayoutGroup::Constraint> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> n = {
        {"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}};
    return n;
  }
};

}  // namespace cf
