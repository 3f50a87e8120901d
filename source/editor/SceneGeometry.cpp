#include "SceneGeometry.h"
