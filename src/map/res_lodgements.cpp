// Placeholder until the lodgement pass is written: pass 1 reads its lines
// and places nothing.
#include "map/res_reader.h"

void def_begin_lodgements() {}
void def_read_lodgement_line(ResParse* p) { (void)p; }
void def_finish_lodgements() {}
