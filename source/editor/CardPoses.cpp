#include "CardPoses.h"
