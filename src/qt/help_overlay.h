// The online help over the panel: every area the help description names is framed;
// touching one shows its help text (the language text of its "Tag=" key); the key in
// the corner, or Escape, ends the help. Returns when the help ended.
#pragma once

#include <QPointF>
#include <QRectF>

#include <string>
#include <vector>

class QWidget;

namespace qel {

class LanguageTexts;

// One described area, in twips of the picture, with the key of its help text.
struct HelpArea {
    QRectF rect;
    std::string tag;
};

// The areas of a description file (host path), read as a private profile: sections of
// "Name=", "Index=", "Left=", "Top=", "Width=", "Height=" and "Tag="; a section with
// "ContainerName=" and "ContainerIndex=" lies inside the section of that name and index.
// Sections without a tag are no areas.
[[nodiscard]] std::vector<HelpArea> help_areas(const std::string& file);

// Runs the overlay of the description file on panel until the operator ends it. The
// picture's corner lies at origin on the panel widget (a kiosk window centres it): an
// area is framed at origin + twips / twips per pixel.
void run_help_overlay(QWidget& panel, const std::string& file, LanguageTexts& texts, double twips_x, double twips_y,
                      QPointF origin = {});

}  // namespace qel
