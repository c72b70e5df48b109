// TextCodedStandIn: what the coded-string tests link against until the string cache is in this module.
// LEAST STAND-IN: the string cache's own check also knows which files of a language exist at all.
#include "Engine/Text/TextInt.h"

bool TextCacheHasString (const TextContext * context, unsigned language, u32 stringId) {
    if (language >= TEXT_LANGUAGES)
        return false;
    const TextCache & cache = context->cache;
    return cache.m_stringsPerFile && stringId / cache.m_stringsPerFile < cache.m_fileArray[language].Count();
}
