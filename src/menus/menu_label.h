// A radial menu item's label as it is drawn: its lines in the label font,
// where their baselines lie and how large a disc must be to hold them. The
// layout and the drawing measure with these alike. Draws nothing itself.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

void* menuLabelFont();                        // GLUT's 24-point Times Roman
int menuLabelWidth(const std::string& text);  // advance in the label font, pixels

// The label on two lines, broken at the space that leaves the wider line the
// narrowest; the label alone when it has no space to break at.
std::vector<std::string> twoLineLabel(const std::string& label);

// The baseline of line `index` of `count` lines, pixels up from the disc's
// centre: the ink of all the lines together is centred on it.
int menuLineBaseline(std::size_t index, std::size_t count);

// The radius of the smallest disc around the centre that holds the ink of
// the lines, drawn at those baselines, with a margin inside its rim.
int menuLabelReach(const std::vector<std::string>& lines);

// The text less characters from its end until it is narrower than the
// disc's diameter, as a menu of fixed sizes draws a label too wide for it.
std::string cutToDiameter(const std::string& text, float radius);
