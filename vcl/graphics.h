// The graphics part of the class layer: pictures and the canvas.
#pragma once

#include "vcl/bitmap.h"
#include "vcl/canvas.h"
#include "vcl/exception.h"
#include "vcl/types.h"
