// Every text of the class layer that a user sees, in one place: its failures' messages, and what
// the Linux program says on its standard error when it has no display to run on (after the
// program's name, as command-line programs do).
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
// A layout binding an event to a method its form does not publish.
inline constexpr std::string_view kMethodNotFound = "M\u00e9thode %s introuvable";

// The X display: none to open (DISPLAY unset, empty, or naming one that does not answer), one
// whose connection cannot be waited on, and one lost while running. Each is written after the
// program's name and kAfterProgramName, on one line.
inline constexpr std::string_view kAfterProgramName = " : ";
inline constexpr std::string_view kDisplayNotSet =
    "impossible d'ouvrir l'affichage (DISPLAY n'est pas d\u00e9fini)";
inline constexpr std::string_view kDisplayEmpty =
    "impossible d'ouvrir l'affichage (DISPLAY est vide)";
inline constexpr std::string_view kCannotOpenDisplay = "impossible d'ouvrir l'affichage %s";
inline constexpr std::string_view kDisplayDescriptorTooHigh =
    "impossible d'utiliser l'affichage %s : sa connexion a re\u00e7u le descripteur de fichier %d, "
    "et seuls ceux en dessous de %d peuvent \u00eatre attendus (trop de descripteurs "
    "h\u00e9rit\u00e9s ouverts)";
inline constexpr std::string_view kDisplayLost =
    "la connexion \u00e0 l'affichage X a \u00e9t\u00e9 perdue";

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
