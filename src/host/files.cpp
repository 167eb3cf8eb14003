// Placeholder until the host file layer lands.
#include "host/files.h"

void host_files_close_all() {}
