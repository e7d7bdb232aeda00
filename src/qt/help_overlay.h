// The online help over the panel: every area the help description names is framed;
// touching one shows its help text (the language text of its "Tag=" key); its close
// key, or Escape, ends the help. The panel runs on beneath it.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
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

// Shows the overlay of the description file over panel and returns at once; ended runs
// when the operator has ended it (the overlay is gone then). The picture's corner lies at
// origin on the panel widget (a kiosk window centres it): an area is framed at origin +
// twips / twips per pixel. covers_key tells whether a rectangle of the panel widget lies
// on one of the panel's keys: the close key goes to the first corner, else the first
// place along the top or the bottom edge, that leaves every key free.
struct HelpPlacement {
    QPointF origin;
    std::function<bool(const QRectF&)> covers_key;
};
void show_help_overlay(QWidget& panel, const std::string& file, LanguageTexts& texts, double twips_x, double twips_y,
                       HelpPlacement placement, std::function<void()> ended);

// Where the overlay on a panel widget of this size puts its close key.
[[nodiscard]] QRectF help_close_key(const QSizeF& panel, const std::function<bool(const QRectF&)>& covers_key);

}  // namespace qel
