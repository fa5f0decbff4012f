#pragma once

#include <QString>

namespace morphello {

// The text a catalogue card shows for a stored title: its first whole word "to", in any letter case,
// written as "to" ("JPG TO WEBP" -> "JPG to WEBP"). Titles without such a word come back unchanged.
QString cardTitle(const QString& title);

}  // namespace morphello
