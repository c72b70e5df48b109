// DnBloatReg: hands the file client the download sorter's kinds and expanders, apart from the sorter so that its readers need no file client.
#include "Game/Download/DnBloat.h"
#include "Net/FileCli/FileCli.h"

static_assert(DN_BLOAT_INTERACTIVE == FC_EXPAND_INTERACTIVE && DN_BLOAT_HEAVY == FC_EXPAND_HEAVY,
              "the file client reads the kind flags as they are");

void DnBloatRegister () {
    static const FcExpander s_expander = { DnBloatGetForbiddenKind, DnBloatGetKindFlags, DnBloatExpand };
    FcSetExpander(&s_expander);
}
