#include "ai/pad_claims.h"

// Placeholder until aircraft parking lands: the table exists but nothing claims.

PadClaimTable pad_claim_table;
