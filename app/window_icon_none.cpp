#include "app/window_icon.h"

// The Windows program's windows take their icon from its resources (packaging/windows/quenla.rc),
// the page from its favicon and manifest (packaging/web): none is handed to the backend.
std::vector<backend::IconImage> WindowIcon() { return {}; }
