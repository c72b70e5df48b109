// TextFixupTest: tests of the fix-up pass over texts as substitution leaves them: articles, plural endings,
// particles, digit separators, forms, escapes, unknown tags, and texts cut off anywhere.
#include "Engine/Text/TextInt.h"
#include "Engine/Event/EvtGr.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

enum {
    FIXUP_EN = 0,
    FIXUP_KO = 1,
    FIXUP_FR = 2,
    FIXUP_DE = 3,
    FIXUP_IT = 4,
    FIXUP_ES = 5,
    FIXUP_JA = 6,       // a language without rules of its own
};

// The output as the pass leaves it, checked for its terminator and the emptied spans.
std::wstring RunFixup (const wchar_t * text, unsigned language, unsigned gender = 0) {
    TextContext context;
    TextBuffer  out;
    TextFixupRun(&context, &out, text, language, gender);
    EXPECT_EQ(context.m_spanArray.Count(), 0u);
    if (!out.Count() || out[out.Count() - 1] != 0) {
        ADD_FAILURE() << "no terminator";
        return std::wstring();
    }
    return std::wstring(out.Data(), out.Count() - 1);
}

struct FixupCase {
    unsigned        language;
    unsigned        gender;
    const wchar_t * text;
    const wchar_t * want;
};

void RunFixupCases (const FixupCase * cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const FixupCase & c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i << " language " << c.language);
        EXPECT_EQ(RunFixup(c.text, c.language, c.gender), std::wstring(c.want));
    }
}

// Texts as a decode leaves them: literal runs between the words 3 and 1,
// numbers with their separators and number markers.
TEST(TextFixup, EnglishArticlesAndEndings) {
    static const FixupCase kCases[] = {
        { FIXUP_EN, 0, L"\x03[an] apple\x01", L"an apple" },
        { FIXUP_EN, 0, L"\x03You see [an] Orc.\x01", L"You see an Orc." },
        { FIXUP_EN, 0, L"[an] 8[sing]-ton weight", L"an 8-ton weight" },
        { FIXUP_EN, 0, L"[an] 7[sing]-ton weight", L"a 7-ton weight" },
        { FIXUP_EN, 0, L"[an] sword", L"a sword" },
        { FIXUP_EN, 0, L"[an]", L"a(n)" },
        { FIXUP_EN, 0, L"Meet [an] [proper]Anna.", L"Meet Anna." },
        { FIXUP_EN, 0, L"Meet [the] [proper]Anna.", L"Meet Anna." },
        { FIXUP_EN, 0, L"Drink [the] [u]water.", L"Drink water." },
        { FIXUP_EN, 0, L"[the] sword", L"the sword" },
        // "u" and "proper" belong to their own noun only.
        { FIXUP_EN, 0, L"[the] sword of [the] [proper]Anna", L"the sword of Anna" },
        { FIXUP_EN, 0, L"3[plur] sword[s]", L"3 swords" },
        { FIXUP_EN, 0, L"1[sing] sword[s]", L"1 sword" },
        { FIXUP_EN, 0, L"[the] [p]sword[s]", L"the swords" },
        // An article or a boundary ends the search for the number.
        { FIXUP_EN, 0, L"3[plur] [the] sword[s]", L"3 the sword" },
        { FIXUP_EN, 0, L"3[plur] [b]sword[s]", L"3 sword" },
        // A language without rules of its own takes the English ones.
        { FIXUP_JA, 0, L"[the] [p]sword[s]", L"the swords" },
    };
    RunFixupCases(kCases, arrsize(kCases));
}

TEST(TextFixup, DigitSeparators) {
    static const FixupCase kCases[] = {
        { FIXUP_EN, 0, L"\x03You have 1[sep]000[plur] gold.\x01", L"You have 1,000 gold." },
        { FIXUP_DE, 0, L"\x03You have 1[sep]000[plur] gold.\x01", L"You have 1.000 gold." },
        { FIXUP_FR, 0, L"1[sep]234[sep]567[plur]", L"1.234.567" },
        { FIXUP_IT, 0, L"1[sep]000[plur]", L"1.000" },
        { FIXUP_ES, 0, L"1[sep]000[plur]", L"1.000" },
        { FIXUP_KO, 0, L"1[sep]000[plur]", L"1,000" },
        { FIXUP_EN, 0, L"Year [nosep]1[sep]000[plur]", L"Year 1000" },
        { FIXUP_DE, 0, L"Jahr [nosep]1[sep]234[sep]567[plur]", L"Jahr 1234567" },
        // "[nosep]" holds for its own word only.
        { FIXUP_EN, 0, L"[nosep]1[sep]000[plur] and 2[sep]000[plur]", L"1000 and 2,000" },
        { FIXUP_EN, 0, L"[nosep]1[b]2[sep]000[plur]", L"12,000" },
    };
    RunFixupCases(kCases, arrsize(kCases));
}

TEST(TextFixup, GermanArticlesAndEndings) {
    static const FixupCase kCases[] = {
        { FIXUP_DE, 0, L"[der] [f]Katze", L"die Katze" },
        { FIXUP_DE, 0, L"[der] [m]Hund", L"der Hund" },
        { FIXUP_DE, 0, L"[der] [n]Haus", L"das Haus" },
        { FIXUP_DE, 0, L"[der] [pm]Hunde", L"die Hunde" },
        { FIXUP_DE, 0, L"[den] [m]Hund", L"den Hund" },
        { FIXUP_DE, 0, L"[den] [n]Haus", L"das Haus" },
        { FIXUP_DE, 0, L"[dem] [f]Katze", L"der Katze" },
        { FIXUP_DE, 0, L"[dem] [pn]H\u00E4usern", L"den H\u00E4usern" },
        { FIXUP_DE, 0, L"[des] [f]Katze", L"der Katze" },
        { FIXUP_DE, 0, L"[des] [m]Hundes", L"des Hundes" },
        { FIXUP_DE, 0, L"mit [einem] [n]Haus", L"mit einem Haus" },
        { FIXUP_DE, 0, L"mit [einem] [f]Katze", L"mit einer Katze" },
        { FIXUP_DE, 0, L"Da sind [ein] [pn]Kinder.", L"Da sind Kinder." },
        { FIXUP_DE, 0, L"[ein] [f]Katze", L"eine Katze" },
        { FIXUP_DE, 0, L"[ein] [m]Hund", L"ein Hund" },
        { FIXUP_DE, 0, L"[einen] [m]Hund", L"einen Hund" },
        { FIXUP_DE, 0, L"[einen] [n]Haus", L"ein Haus" },
        { FIXUP_DE, 0, L"[eines] [f]Frau", L"einer Frau" },
        { FIXUP_DE, 0, L"[einen] [u]Wasser", L"Wasser" },
        // A proper name takes the definite article of the same case.
        { FIXUP_DE, 0, L"[einen] [proper]Rhein", L"das Rhein" },
        { FIXUP_DE, 0, L"3[plur] Hund[e]", L"3 Hunde" },
        { FIXUP_DE, 0, L"1[sing] Hund[e]", L"1 Hund" },
        { FIXUP_DE, 0, L"2[plur] Frau[en]", L"2 Frauen" },
        { FIXUP_DE, 0, L"2[plur] Kind[er]", L"2 Kinder" },
        { FIXUP_DE, 0, L"2[plur] Katze[n]", L"2 Katzen" },
        { FIXUP_DE, 0, L"2[plur] Auto[s]", L"2 Autos" },
        // "[n]" at the start of a word is the neuter marker, behind one the ending.
        { FIXUP_DE, 0, L"[der] [n]Kind", L"das Kind" },
    };
    RunFixupCases(kCases, arrsize(kCases));
}

TEST(TextFixup, FrenchArticlesAndEndings) {
    static const FixupCase kCases[] = {
        { FIXUP_FR, 0, L"[le] arbre", L"l'arbre" },
        { FIXUP_FR, 0, L"[le] [m]yacht", L"l'yacht" },
        { FIXUP_FR, 0, L"[le] [f]Orange", L"l'Orange" },
        { FIXUP_FR, 0, L"[le] [m]livre", L"le livre" },
        { FIXUP_FR, 0, L"[le] [f]table", L"la table" },
        { FIXUP_FR, 0, L"[le] livre", L"le(la) livre" },
        // Only the six plain letters elide.
        { FIXUP_FR, 0, L"[le] [m]\u00E9t\u00E9", L"le \u00E9t\u00E9" },
        { FIXUP_FR, 0, L"[le] [f]\u00E9toile", L"la \u00E9toile" },
        { FIXUP_FR, 0, L"[le] \u00C9toile", L"le(la) \u00C9toile" },
        { FIXUP_FR, 0, L"[le] [pm]livres", L"les livres" },
        { FIXUP_FR, 0, L"[le] [u]eau", L"eau" },
        { FIXUP_FR, 0, L"[un] [f]pomme", L"une pomme" },
        { FIXUP_FR, 0, L"[un] [m]livre", L"un livre" },
        { FIXUP_FR, 0, L"[un] livre", L"un(e) livre" },
        { FIXUP_FR, 0, L"[un] [pf]pommes", L"des pommes" },
        { FIXUP_FR, 0, L"[un] [proper]Anne", L"l'Anne" },
        { FIXUP_FR, 0, L"2[plur] cheval[al]", L"2 chevaux" },
        { FIXUP_FR, 0, L"1[sing] cheval[al]", L"1 cheval" },
        { FIXUP_FR, 0, L"2[plur] pomme[s]", L"2 pommes" },
        { FIXUP_FR, 0, L"2[plur] jeu[x]", L"2 jeux" },
    };
    RunFixupCases(kCases, arrsize(kCases));
}

TEST(TextFixup, ItalianArticlesAndEndings) {
    static const FixupCase kCases[] = {
        { FIXUP_IT, 0, L"[il] [m]studente", L"lo studente" },
        { FIXUP_IT, 0, L"[il] [m]zaino", L"lo zaino" },
        { FIXUP_IT, 0, L"[il] [m]gnomo", L"lo gnomo" },
        { FIXUP_IT, 0, L"[il] [m]psicologo", L"lo psicologo" },
        { FIXUP_IT, 0, L"[il] [m]iato", L"lo iato" },
        { FIXUP_IT, 0, L"[il] [m]sole", L"il sole" },
        { FIXUP_IT, 0, L"[il] [m]libro", L"il libro" },
        { FIXUP_IT, 0, L"[il] [f]casa", L"la casa" },
        { FIXUP_IT, 0, L"[il] [pm]libri", L"i libri" },
        { FIXUP_IT, 0, L"[il] [pf]case", L"le case" },
        { FIXUP_IT, 0, L"[il] [m]amico", L"l'amico" },
        { FIXUP_IT, 0, L"[il] [f]\u00C8ra", L"l'\u00C8ra" },
        { FIXUP_IT, 0, L"[il] [pm]amici", L"gli amici" },
        { FIXUP_IT, 0, L"[il] [pm]zaini", L"gli zaini" },
        { FIXUP_IT, 0, L"[il] [f]zebra", L"la zebra" },
        { FIXUP_IT, 0, L"[il] [u]acqua", L"acqua" },
        { FIXUP_IT, 0, L"[il]", L"" },
        { FIXUP_IT, 0, L"[un] [f]amica", L"un'amica" },
        { FIXUP_IT, 0, L"[un] [m]amico", L"un amico" },
        { FIXUP_IT, 0, L"[un] [m]libro", L"un libro" },
        { FIXUP_IT, 0, L"[un] [f]casa", L"una casa" },
        { FIXUP_IT, 0, L"[un] [m]zaino", L"uno zaino" },
        { FIXUP_IT, 0, L"[un] [f]zebra", L"una zebra" },
        { FIXUP_IT, 0, L"[un] [pm]libri", L"dei libri" },
        { FIXUP_IT, 0, L"[un] [pm]amici", L"degli amici" },
        { FIXUP_IT, 0, L"[un] [pf]case", L"delle case" },
        { FIXUP_IT, 0, L"[un] [proper]Roma", L"il Roma" },
        // "p" before the gender marker makes it plural.
        { FIXUP_IT, 0, L"[un] [p]belle [m]libri", L"dei belle libri" },
        { FIXUP_IT, 0, L"2[plur] libro[i]", L"2 libri" },
        { FIXUP_IT, 0, L"1[sing] libro[i]", L"1 libro" },
        { FIXUP_IT, 0, L"2[plur] casa[e]", L"2 case" },
        { FIXUP_IT, 0, L"2[plur] uovo[a]", L"2 uova" },
        { FIXUP_IT, 0, L"2[plur] fuoco[hi]", L"2 fuochi" },
        { FIXUP_IT, 0, L"2[plur] re[_] e", L"2 r e" },
        // Only a vowel is replaced.
        { FIXUP_IT, 0, L"2[plur] bar[i]", L"2 bar" },
    };
    RunFixupCases(kCases, arrsize(kCases));
}

TEST(TextFixup, SpanishArticlesAndEndings) {
    static const FixupCase kCases[] = {
        { FIXUP_ES, 0, L"[el] [f]casa", L"la casa" },
        { FIXUP_ES, 0, L"[el] [m]libro", L"el libro" },
        { FIXUP_ES, 0, L"[el] [pf]casas", L"las casas" },
        { FIXUP_ES, 0, L"[el] [pm]libros", L"los libros" },
        { FIXUP_ES, 0, L"[el] [u]agua", L"agua" },
        { FIXUP_ES, 0, L"[un] [m]libro", L"un libro" },
        { FIXUP_ES, 0, L"[un] [f]casa", L"una casa" },
        { FIXUP_ES, 0, L"[un] [pm]libros", L"unos libros" },
        { FIXUP_ES, 0, L"[un] [pf]casas", L"unas casas" },
        { FIXUP_ES, 0, L"[un] [proper]Ana", L"el Ana" },
        { FIXUP_ES, 0, L"2[plur] libro[s]", L"2 libros" },
        { FIXUP_ES, 0, L"2[plur] flor[es]", L"2 flores" },
        { FIXUP_ES, 0, L"1[sing] flor[es]", L"1 flor" },
    };
    RunFixupCases(kCases, arrsize(kCases));
}

// 검 ends in a consonant, 나 in a vowel; digits by the sound of their Korean names.
TEST(TextFixup, KoreanParticles) {
    static const FixupCase kCases[] = {
        { FIXUP_KO, 0, L"\uAC80[\uC740\uB294]", L"\uAC80\uC740" },
        { FIXUP_KO, 0, L"\uB098[\uC740\uB294]", L"\uB098\uB294" },
        { FIXUP_KO, 0, L"Anna[\uC740\uB294]", L"Anna\uC740(\uB294)" },
        { FIXUP_KO, 0, L"[\uC740\uB294]", L"\uC740(\uB294)" },
        { FIXUP_KO, 0, L"\uAC80[\uC774\uAC00]", L"\uAC80\uC774" },
        { FIXUP_KO, 0, L"\uB098[\uC774\uAC00]", L"\uB098\uAC00" },
        { FIXUP_KO, 0, L"Anna[\uC774\uAC00]", L"Anna\uC774(\uAC00)" },
        { FIXUP_KO, 0, L"\uAC80[\uC744\uB97C]", L"\uAC80\uC744" },
        { FIXUP_KO, 0, L"\uB098[\uC744\uB97C]", L"\uB098\uB97C" },
        { FIXUP_KO, 0, L"\uAC80[\uACFC\uC640]", L"\uAC80\uACFC" },
        { FIXUP_KO, 0, L"\uB098[\uACFC\uC640]", L"\uB098\uC640" },
        { FIXUP_KO, 0, L"\uAC80[\uC73C\uB85C\uB85C]", L"\uAC80\uC73C\uB85C" },
        { FIXUP_KO, 0, L"\uB098[\uC73C\uB85C\uB85C]", L"\uB098\uB85C" },
        { FIXUP_KO, 0, L"Anna[\uC73C\uB85C\uB85C]", L"Anna(\uC73C)\uB85C" },
        // The last word before the tag decides, whatever lies between.
        { FIXUP_KO, 0, L"\uAC80 (x) [\uC740\uB294]", L"\uAC80 (x) \uC740(\uB294)" },
        { FIXUP_KO, 0, L"\uB098!! [\uC740\uB294]", L"\uB098!! \uB294" },
        { FIXUP_KO, 0, L"3[sing][\uC774\uAC00]", L"3\uC774" },
        { FIXUP_KO, 0, L"1[sep]000[plur][\uC774\uAC00]", L"1,000\uC774" },
        { FIXUP_KO, 0, L"2[plur][\uC774\uAC00]", L"2\uAC00" },
        { FIXUP_KO, 0, L"9[plur][\uC744\uB97C]", L"9\uB97C" },
        { FIXUP_KO, 0, L"7[plur][\uC744\uB97C]", L"7\uC744" },
    };
    RunFixupCases(kCases, arrsize(kCases));
}

TEST(TextFixup, FormsAndPluralTexts) {
    static const FixupCase kCases[] = {
        // The player's gender picks the form unless a marker of the text decides.
        { FIXUP_EN, 0, L"The monk[f:\"nun\"] prays.", L"The monk prays." },
        { FIXUP_EN, 1, L"The monk[f:\"nun\"] prays.", L"The nun prays." },
        { FIXUP_EN, 0, L"[ADCXTTHZ]The monk[f:\"nun\"] prays.", L"The nun prays." },
        { FIXUP_EN, 1, L"[GQDYOQC]The monk[f:\"nun\"] prays.", L"The monk prays." },
        { FIXUP_EN, 1, L"The monk[f:\"nun\"] [GQDYOQC]prays.", L"The monk prays." },
        { FIXUP_DE, 1, L"Der M\u00F6nch[f:\"Nonne\"]", L"Der Nonne" },
        { FIXUP_EN, 0, L"2[plur] mouse[\"mice\"]", L"2 mice" },
        { FIXUP_EN, 0, L"1[sing] mouse[\"mice\"]", L"1 mouse" },
        { FIXUP_EN, 0, L"[p]goose[pl:\"geese\"]", L"geese" },
        { FIXUP_EN, 0, L"2[plur] sheep[\"\"]", L"2 " },
        { FIXUP_EN, 0, L"2[plur] foot[\"feet \"\"]", L"2 feet \"" },
    };
    RunFixupCases(kCases, arrsize(kCases));
}

TEST(TextFixup, EscapesMarkupAndSilentTags) {
    static const FixupCase kCases[] = {
        // A literal parameter's brackets are escaped and never read as tags.
        { FIXUP_EN, 0, L"\x03Hi \\[the\\] [the] x\x01", L"Hi [the] the x" },
        { FIXUP_EN, 0, L"a\\\\b", L"a\\b" },
        { FIXUP_EN, 0, L"a\\\\[the] b", L"a\\the b" },
        { FIXUP_EN, 0, L"[lbracket]x[rbracket]", L"[x]" },
        { FIXUP_EN, 0, L"<b>bold</b> <a=1>[the] link</a>", L"<b>bold</b> <a=1>the link</a>" },
        { FIXUP_EN, 0, L"x[null]y[b]z", L"xyz" },
        { FIXUP_EN, 0, L"[m]Hund [sing]1", L"Hund 1" },
        { FIXUP_EN, 0, L"\x03one\x01\x03 two\x01", L"one two" },
        // A backslash before the words that frame a literal run escapes nothing.
        { FIXUP_EN, 0, L"\x03" L"a\\\x01", L"a" },
        { FIXUP_EN, 0, L"\x03" L"a\\\x01\x03[lbracket]b\x01", L"a[b" },
        { FIXUP_EN, 0, L"\x03" L"a\x01" L"b\\\x03" L"c\x01", L"abc" },
        { FIXUP_EN, 0, L"\x03" L"a\\\\\x01", L"a\\" },
        { FIXUP_EN, 0, L"", L"" },
    };
    RunFixupCases(kCases, arrsize(kCases));
}

// Unknown tags are copied as text; a tag whose quote is its only text is one.
TEST(TextFixup, UnknownTagsAreCopied) {
    static const FixupCase kCases[] = {
        { FIXUP_EN, 0, L"a [zork] b", L"a [zork] b" },
        { FIXUP_EN, 0, L"2[plur] word[\"]", L"2 word[\"]" },
        { FIXUP_EN, 1, L"word[f:\"]", L"word[f:\"]" },
        { FIXUP_EN, 0, L"2[plur] word[pl:\"]", L"2 word[pl:\"]" },
        { FIXUP_EN, 0, L"[]", L"[]" },
        // A marker is known only at the start of a word, an ending only behind one.
        { FIXUP_EN, 0, L"[s]x", L"[s]x" },
        { FIXUP_DE, 0, L"Hund[m]", L"Hund[m]" },
        // Rules of one language are not reached from another.
        { FIXUP_EN, 0, L"[der] [m]Hund", L"[der] Hund" },
    };
    RunFixupCases(kCases, arrsize(kCases));
}

// Each text ends at its 0; what lies behind it must never be read.
TEST(TextFixup, NothingIsReadBehindTheText) {
    static const FixupCase kCases[] = {
        { FIXUP_EN, 0, L"ab[c\0]zz", L"ab[c" },
        { FIXUP_EN, 0, L"x [the\0] sword", L"x the" },
        { FIXUP_EN, 0, L"ab\\\0Zz", L"ab" },
        { FIXUP_EN, 0, L"\0[the] x", L"" },
        { FIXUP_EN, 0, L"[\0]x", L"[" },
        { FIXUP_EN, 0, L"x[\"abc\0\"]", L"x[\"abc" },
        { FIXUP_EN, 0, L"2[plur] x[\"\0\"]", L"2 x[\"" },
        { FIXUP_EN, 1, L"x[f:\"\0ab\"]", L"x[f:\"" },
        { FIXUP_EN, 0, L"a<b\0>cd", L"a<b" },
        { FIXUP_EN, 0, L"[an] \0apple", L"a(n) " },
        { FIXUP_IT, 0, L"[il] s\0o", L"il s" },
        // A tag without its "]" runs to the end and is still a tag.
        { FIXUP_KO, 0, L"[\uC740\uB294\0]", L"\uC740(\uB294)" },
    };
    RunFixupCases(kCases, arrsize(kCases));
}

// The pass appends: what the output held before stays, even when a tag deletes or replaces a word.
TEST(TextFixup, OutputBeforeThePassIsKept) {
    struct AppendCase {
        const wchar_t * before;
        const wchar_t * text;
        unsigned        language, gender;
        const wchar_t * want;       // the whole output, its terminator left out
    };
    static const AppendCase kCases[] = {
        { L"keep", L"[p][\"mice\"]", FIXUP_EN, 0, L"keepmice" },
        { L"keep", L"[ADCXTTHZ][f:\"nun\"]", FIXUP_EN, 0, L"keepnun" },
        { L"cheval", L"[p][al]", FIXUP_FR, 0, L"cheval" },
        { L"casa", L"[p][e]", FIXUP_IT, 0, L"casa" },
        { L"keep", L"2[plur] cheval[al]", FIXUP_FR, 0, L"keep2 chevaux" },
    };
    for (const AppendCase & c : kCases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.text)));
        TextContext context;
        TextBuffer  out;
        out.Append(c.before, StrLen(c.before));
        TextFixupRun(&context, &out, c.text, c.language, c.gender);
        ASSERT_TRUE(out.Count() && out[out.Count() - 1] == 0);
        EXPECT_EQ(std::wstring(out.Data(), out.Count() - 1), std::wstring(c.want));
    }
}

// A chat text with a bad tag is decoded every time it is shown; its log must not repeat.
TEST(TextFixup, UnknownTagIsLoggedOnce) {
    // Unique to this run: what an earlier run logged may still be held back.
    static unsigned s_run;
    std::wstring    tag  = L"[unk" + std::to_wstring(++s_run) + L"x" + std::to_wstring(TimeGetMs() % 100000) + L"]";
    std::wstring    text = L"Chat " + tag + L" line";

    CTestLogCapture capture;
    u32             begin = TimeGetMs();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RunFixup(text.c_str(), FIXUP_DE), text);
    u32 elapsed = TimeGetMs() - begin;

    int tagLines = 0, textLines = 0;
    for (const TestLogLine & line : capture.Lines()) {
        tagLines += line.second.find(L"Invalid text fixup " + tag + L" ") != std::wstring::npos;
        textLines += line.second.find(text) != std::wstring::npos;
    }
    // The same message may come again after a quiet time; only a slow machine lets that pass.
    int allowed = 1 + (int)(elapsed / 10000);
    EXPECT_GE(textLines, 1);
    EXPECT_LE(textLines, allowed);
    EXPECT_GE(tagLines, 1);
    EXPECT_LE(tagLines, allowed);
}

// Every tag and its entry: the names the pass hashes are the table's words.
TEST(TextFixup, EveryTagHashesToItsEntry) {
    struct TagEntry {
        const wchar_t * name;
        u32             language, kind, position;
    };
    const u32 any = EVENT_GR_ANY_LANGUAGE, either = EVENT_GR_ANY_POSITION;
    static const TagEntry kTags[] = {
        { L"an", 0, 5, either },      { L"the", 0, 5, either },      { L"s", 0, 3, 0 },
        { L"s", 2, 3, 0 },            { L"s", 3, 3, 0 },             { L"s", 5, 3, 0 },
        { L"le", 2, 5, either },      { L"un", 2, 5, either },       { L"x", 2, 3, 0 },
        { L"al", 2, 3, 0 },           { L"der", 3, 5, either },      { L"des", 3, 5, either },
        { L"dem", 3, 5, either },     { L"den", 3, 5, either },      { L"ein", 3, 5, either },
        { L"eines", 3, 5, either },   { L"einem", 3, 5, either },    { L"einen", 3, 5, either },
        { L"e", 3, 3, 0 },            { L"en", 3, 3, 0 },            { L"er", 3, 3, 0 },
        { L"n", 3, 3, 0 },            { L"il", 4, 5, either },       { L"un", 4, 5, either },
        { L"e", 4, 3, 0 },            { L"a", 4, 3, 0 },             { L"i", 4, 3, 0 },
        { L"hi", 4, 3, 0 },           { L"_", 4, 3, 0 },             { L"el", 5, 5, either },
        { L"un", 5, 5, either },      { L"es", 5, 3, 0 },
        { L"\uC774\uAC00", 1, 6, either },          { L"\uC740\uB294", 1, 6, either },
        { L"\uC744\uB97C", 1, 6, either },          { L"\uACFC\uC640", 1, 6, either },
        { L"\uC73C\uB85C\uB85C", 1, 6, either },
        { L"sep", any, 1, either },   { L"lbracket", any, 1, either }, { L"rbracket", any, 1, either },
        { L"null", any, 1, either },  { L"f:\"", any, 2, 0 },        { L"\"", any, 3, 0 },
        { L"pl:\"", any, 3, 0 },      { L"m", any, 4, 1 },           { L"f", any, 4, 1 },
        { L"n", any, 4, 1 },          { L"pm", any, 4, 1 },          { L"pf", any, 4, 1 },
        { L"pn", any, 4, 1 },         { L"p", any, 4, 1 },           { L"proper", any, 4, 1 },
        { L"u", any, 4, 1 },          { L"nosep", any, 4, 1 },       { L"ADCXTTHZ", any, 4, 1 },
        { L"GQDYOQC", any, 4, 1 },    { L"plur", any, 4, either },   { L"sing", any, 4, either },
        { L"b", any, 0, either },
    };
    std::set<const EventGrFixup *> seen;
    for (const TagEntry & tag : kTags) {
        SCOPED_TRACE(testing::Message() << "tag " << testing::PrintToString(std::wstring(tag.name)) << " language "
                                        << tag.language);
        // Lower and upper case name the same tag.
        std::wstring upper(tag.name);
        for (wchar_t & c : upper)
            c = c >= L'a' && c <= L'z' ? (wchar_t)(c - 0x20) : c;
        EXPECT_EQ(StrHashI(upper.c_str()), StrHashI(tag.name));

        const EventGrFixup * entry = EventGrFindEntry(StrHashI(tag.name), tag.language, tag.position);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->language, tag.language);
        EXPECT_EQ(entry->kind, tag.kind);
        EXPECT_EQ(entry->position, tag.position);
        EXPECT_TRUE(seen.insert(entry).second) << "two tags found one entry";
    }
    EXPECT_EQ(StrHashI(L"ADCXTTHZ"), 0x0477E01Au);
    EXPECT_EQ(StrHashI(L"GQDYOQC"), 0x7E23DCAAu);
}

}  // namespace
