// The transfer log may not use the practice layer: this file must not compile.
#include "practice/PracticeData.h"
