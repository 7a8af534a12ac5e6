// Every user-visible text of the class layer, in one place.
#pragma once

#include <string>
#include <string_view>

namespace msg {
inline constexpr std::string_view kCannotOpenFile = "Impossible d'ouvrir le fichier %s";
inline constexpr std::string_view kInvalidBitmap = "Image bitmap incorrecte";
inline constexpr std::string_view kStreamReadError = "Erreur de lecture du flux";
inline constexpr std::string_view kWin32Error = "Erreur Win32.  Code : %d.\n%s";
inline constexpr std::string_view kWindowContext =
    "Erreur \u00e0 la cr\u00e9ation du contexte p\u00e9riph\u00e9rique fen\u00eatre";
inline constexpr std::string_view kCanvasCannotDraw = "Le canevas ne permet pas de dessiner";
inline constexpr std::string_view kOutOfResources = "Plus de ressources syst\u00e8me";

// ERROR_NOT_ENOUGH_MEMORY and the system's French text for it.
inline constexpr unsigned kNotEnoughMemoryCode = 8;
inline constexpr std::string_view kNotEnoughMemoryText =
    "Espace insuffisant pour traiter cette commande.";
}  // namespace msg

// Replaces the first "%s" of `pattern` by `value`.
std::string FormatMessageText(std::string_view pattern, std::string_view value);
// The Win32 error form: code and system text.
std::string FormatWin32Error(unsigned code, std::string_view system_text);
// The error box's rule: a period is added to a non-empty text whose last character's code is
// above that of ".".
std::string WithClosingPeriod(std::string_view text);
