#include "ExamLauncher.h"
