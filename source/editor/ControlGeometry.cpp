#include "ControlGeometry.h"
