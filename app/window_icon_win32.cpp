#include "app/window_icon.h"

// The Windows program's windows take their icon from its resources (packaging/windows/quenla.rc).
std::vector<backend::IconImage> WindowIcon() { return {}; }
