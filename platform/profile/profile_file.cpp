#include "platform/profile/profile_file.h"
