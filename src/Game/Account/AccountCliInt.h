// AccountCliInt: what the account client's files share: the template store's place in its context.
#pragma once

#include "Base/Rtl/Types.h"

// The player's saved templates, a member of the account client's context:
// made empty with the context and cleared (each template's removal told)
// when the context goes.
struct AcctCliTemplate;
AcctCliTemplate * AcctCliTemplateCreate ();
void              AcctCliTemplateDestroy (AcctCliTemplate * store);

// The template store of the current account client context; null while
// there is none.
AcctCliTemplate * AccountCliGetTemplateStore ();
