// BigNumTest: tests of the big numbers against fixed vectors.
// Byte form, products, shifts, division and modular exponentiation.
#include "Base/Services/BigNum.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <string.h>
#include <string>
#include <vector>

namespace {

// Expected values were computed independently with arbitrary-precision
// integers (a × b, a // b, a % b, pow(b, e, m)) and are written most
// significant digit first.
static const char * const kMulA = "FFFFFFFF909C54494E5D85C11A2BA95E15A228C5FFFFFFFF158F11D329619B26";
static const char * const kMulB = "F1E0AA9330DBD75FC8FF42EFC3D17D2DA8CB6DDE";
static const char * const kMulAB = "F1E0AA92C79D414A50649BA527B102A1E8E1C5EF92BF69D5E4AF3747531CAC75CE8F579C4A85D6CA78299B32DD320FA168D5B8F4";
static const char * const kOnes128 = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
static const char * const kOnes128Sq = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE00000000000000000000000000000001";
static const char * const kSqA = "E6A63DC90634E557B9E706233DC4F04986678113E5C34D95EB8C61A7FD780C113DA560C96DCE283C32F19E392EB7B2A04964D17E1AF68EACCF4C6D0C7AB41DDDE4AA34F9";
static const char * const kSqA2 = "CFCF22F966C483830452AEAB6436D4BDEED7EAC3EDA52E6ADE6F948A944F48D079445D834C358410747B04AEDBD2DBC959D17C5B6BD6A160B98F057F4C54B4E5AE3F0B6F1477DD9E97E39A78FB6CBA1FDE2DA850EFDF0C7079B99DE94C100CF8B05B7E944324E634801BD85C00DB56A89EB16084AEEED12C2AB45E0A0460D152FC477F6FEDAA1A31";
static const char * const kShX = "80000001FFFFFFFF00000001";
static const char * const kShXL1 = "100000003FFFFFFFE00000002";
static const char * const kShXR1 = "40000000FFFFFFFF80000000";
static const char * const kShXL13 = "100000003FFFFFFFE00000002000";
static const char * const kShXR13 = "40000000FFFFFFFF80000";
static const char * const kShXL31 = "40000000FFFFFFFF8000000080000000";
static const char * const kShXR31 = "100000003FFFFFFFE";
static const char * const kDivTopOnesA = "BF526E5E77A96540F7457D830D202193FB4EB8BDF92C2644ABE12FDE8527815897B685215A39121B6CF855DF0400988581460AEA9A5D21546D87C2F518E2B4E1B019462852D5A13EA8F0B172E9386481CC2241C6F6556E139A12618AF70ADEE395F7CFD8C5DEA7AC5553032028C26236161433C58AE8CA3CE0CA4CAFD1C3FE23";
static const char * const kDivTopOnesB = "FFFFFFFFD0936D0CDC6D44DD540BBAA827E5B61694F38E87F057DCA04A9A0C873A6C6BF00578E7925AB36ABDAF5B731C095C0C358D22B4FD493F37CD3FC07DFF";
static const char * const kDivTopOnesQ = "BF526E5E9B1AAC1D9E6F78948B6D30EFA303B61D7EE912DDD5ACB7F9A553B74D7C16B97EA0A36F321137076E00E9B59AAFD6DD8A719F87F1D0D3BF8CCFC56FFD";
static const char * const kDivTopOnesR = "E44A585B898F43DDD339FEA39FE3D7F9CE776E6DB6D7461DBB7ABA1BE53355CC5A168D42D5B4C15F55B7D0B710EE176872EF2A839BC8EE7EA82C4ABD33AAE820";
static const char * const kDivNormaliseA = "F347D505246160D88798C9C39932493379BF9C35DFB7E62364ED43056EC77CEAC8D0A88B63106D31A5F9D84452871ED9CEAD80B772EFCDCC339FC0BDC57B4DB16C27DA4B0BDB952B33347DEA495F14E57ADEFF50E2D41AF9B6055E103084D3D8DB29F0E01F06D95E47AE2FB795964BAE0398DF618DA81026F332C14BBBA5E2E6";
static const char * const kDivNormaliseB = "D336FCCF4AF8DD01D74AB326664DE5FE1E8DF7DBAA1A12979F860BA6C1DA5CDB33DAF0CBF89";
static const char * const kDivNormaliseQ = "126DD6AEB36BFECF6EA707316BA3272B4FD35C870681C017DA7FE8C59262F36483D74F0828550CD651FCE23A5534EF90D3549A5E318909F5BDA026F2450743AAEB3D705E004414284EFDF9D4DD72168C2E9A5C9A78E594C718DC93";
static const char * const kDivNormaliseR = "AE9E0928774A94DCF9B719221F3977724AC5CB27B9E55238020B82349586A443827CEE22B3B";
static const char * const kDivSmallA = "A8A186CDD047722D";
static const char * const kDivSmallB = "7";
static const char * const kDivSmallQ = "18171341F92EC72B";
static const char * const kDivSmallR = "0";
static const char * const kDivSmall2A = "B2D19693B3A662B8202D034D";
static const char * const kDivSmall2B = "F4243";
static const char * const kDivSmall2Q = "BB8122E554D57657907";
static const char * const kDivSmall2R = "18878";
static const char * const kDivHugeA = "999550F43735C053193B5B5ABBD278975196B408076AB7D44E59939E7F4603027EA5063901E44B62B9985B872002936DCD42E881B772D55A9A1636081539F90C5C8B4CB5E8FA402988F83B192C1F9CBF58120D4ABFE76970AF756A1B220641D11F3812F009801A16E681C6EDB790AE167D54357605B89670FB62BE3EF59A9C759B79F6E6BFC1725DA0566361FE0820FDE359FE8BAA267008901DB52D4362621AFCBADC54FBE321B45EAC0BB3725C7B73895E095C61BFE5BDFE28734FD5216FD18AFAFC0B6F083D5733D84492A36635EFE2C176A5EDA8B468EC617584E28BE7DBB8845B8D672E75688D170D1156ACA3314DFBAB7F8D7FC39C71708397AC8FC39F";
static const char * const kDivHugeB = "80000000801E2775369F1A04";
static const char * const kDivHugeQ = "1332AA1E73AF88210BFEC2761B0AFB1E561C70A63D93A4EEB59286E8A4EE1CEBF018A7DFEFD47C33198332153439C30EFF2CD24B8F5DBF19956F283CD8D9095F1C068B7430DA140E13E97180D16293887EB0E721778C7DF9545E5C175629BD6B68AC9896AE7AC2285F669BA7818B7189C1F9581DA4D9E091067C943678964DD00FBD8429EDD58F01EF49B7B37C0BBB3CBDE0A43D827AC55E97C8ABB89A47529A8CD614F944841C55486AFB3A8701975817BDC091563B60D80F1F0002812393EE3703FB43D2E06C0D2B3BD21B71ABCA1799FC589D74FEEBB3CF4A04CE5F390687DBB35233536D37F108AAF9756F8B4C16468C9C750";
static const char * const kDivHugeR = "23AC1DC6EA8C5E73E07A865F";
static const char * const kDivEdgeA = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
static const char * const kDivEdgeB = "8000000000000001";
static const char * const kDivEdgeQ = "1FFFFFFFFFFFFFFFC";
static const char * const kDivEdgeR = "3";
static const char * const kDivEdge2A = "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
static const char * const kDivEdge2B = "80000000FFFFFFFF";
static const char * const kDivEdge2Q = "FFFFFFFE00000005";
static const char * const kDivEdge2R = "7FFFFFF900000004";
static const char * const kPowM = "FFFFFFFFF98E320D7B3696BC5EE219B8277D2B27FD557A5F125C27BCE6BEE5D25D46A51D801CD458ACC2C8F002D58CCA2353A46A45BB422F173E099A8BB2F051";
static const char * const kPowBase = "20439D12D99510CF1F2FB1AFC160A6CBAA1BDCC1DA16CF2220B537B6FB3B6BB78EE4F9E83FAE06A782FECCBD020E5BD6ACF80A6040D65744A6B8D9CDFD52E6EF";
static const char * const kPowExp = "BE783D8EA866498A1EFE5038682B7E5992332C47143C4D4C5C4A6AD93A645D65893543DE1C73C0E903858EE158614360F25F6E2BCF0DBED7902B9C0B5F1C9179";
static const char * const kPowResult = "FCD5ABEA12780ADE492A129696CD9C7F3BD545E38171DBD151233245A2BA1E4964DB16A0B35F49F04F3908F7811B58DBF20EA9AF40F62DA65C5FA73726FF6164";
static const char * const kPowBaseAbove = "FFFFFFFFF98E320D7B3696BC5EE219B8277D2B27FD557A5F125C27BCE6BEE5D25D46A51D801CD458ACC2C8F002D58CCA2353A46A45BB422F173E099A8BB3208A";
static const char * const kPowBaseAboveResult = "815ABA71F8BE0806F5D16CD1089847B576118B4F92CB911473C27EB08FA57F5171D72A4F7993CA6BE3ADCAC72BCE8C392F4F15806C5DDFF3A788D3E7E4DA6849";
static const char * const kPowBaseWide = "2FFFFFFFFECAA962871A3C4351CA64D2876778177F8006F1D37147736B43CB17717D3EF5880567D0A06485AD00880A65E69FAED3ED131C68D45BA1CCFA318D156";
static const char * const kPowBaseWideResult = "494EAAA4CA3C6FABF5F89B58A710460C2940CB0CCBE8F4ED81AE1138AC5D8D80E2D88017342C6534CF71976D93AA98DCD55D1CDD67D9EB58092D68ECAD4F75B0";
static const char * const kPowM2 = "1140627A0F0BE1515DD7474D1354CA09896A8BA48EC2D17162AF5593434414DFA946CFC8F14682D8AF7B5E5D386651BBBA56467F0655567FEFFB6E8ED";
static const char * const kPowBase2 = "7EE372BDA25141B4910B0A12CF9731438A99D5CA7E0806C4E61FB9E20A4F2E53CAFB393121EBAC4EA1C8441A99F9A38A197629A81016DFA9D039F25CBAB960B90F3B23493A39CC88CEC070";
static const char * const kPowExp2 = "AAFA6DDA7500B541928DDEC56515F61A50B118C24F977B5487";
static const char * const kPowResult2 = "4436D6BD2C408B5B4D459395E61FC974DE02E20E4678FD58DD1027900185B0F437A30481DC793AC3A6DC7B9E9418AEC742EF428D27C9A903596CD95C";
static const char * const kPowSmallResult = "B7BBF";
static const char * const kPowG2Result = "1315FB3493A4ED0F0FB982B503E022B2CA75C5C7B8773CDBD697E717BC3422CC3D3CA28BAA435BB6E5131C3F3064158F41C6EC8D290CE384A2DFE6636CB90E1F";

void FromHex (BigNum * num, const char * hex) {
    std::vector<u8> bytes;
    for (size_t end = strlen(hex); end; ) {
        size_t begin = end >= 2 ? end - 2 : 0;
        bytes.push_back((u8)std::stoul(std::string(hex + begin, end - begin), nullptr, 16));
        end = begin;
    }
    BigNumInitBytes(num, (unsigned)bytes.size(), bytes.data());
}

std::string ToHex (const BigNum & num) {
    if (!num.Count())
        return "0";
    char        digit[16];
    std::string text;
    snprintf(digit, sizeof(digit), "%X", num[num.Count() - 1]);
    text = digit;
    for (unsigned i = num.Count() - 1; i--; ) {
        snprintf(digit, sizeof(digit), "%08X", num[i]);
        text += digit;
    }
    return text;
}

// A number that frees itself and reads from hex.
struct Num : BigNum {
    Num () {}
    explicit Num (const char * hex) { FromHex(this, hex); }
    explicit Num (u32 value) { BigNumInitValue(this, value); }
};

} // namespace

TEST(BigNum, BytesAreLittleEndianDigits) {
    const u8 five[] = { 1, 2, 3, 4, 5 };
    Num      num;
    BigNumInitBytes(&num, sizeof(five), five);
    ASSERT_EQ(num.Count(), 2u);
    EXPECT_EQ(num[0], 0x04030201u);
    EXPECT_EQ(num[1], 0x00000005u);

    unsigned bytes = 0;
    const u8 * form = (const u8 *)BigNumGetBytes(num, &bytes);
    ASSERT_EQ(bytes, 8u);
    const u8 expected[] = { 1, 2, 3, 4, 5, 0, 0, 0 };
    EXPECT_EQ(memcmp(form, expected, 8), 0);

    const u8 zeros[4] = {};
    BigNumInitBytes(&num, sizeof(zeros), zeros);
    EXPECT_EQ(num.Count(), 0u);
    BigNumInitBytes(&num, 0, nullptr);
    EXPECT_EQ(num.Count(), 0u);

    BigNumInitValue(&num, 0);
    EXPECT_EQ(num.Count(), 0u);
    BigNumInitValue(&num, 0xFFFFFFFF);
    EXPECT_EQ(ToHex(num), "FFFFFFFF");

    EXPECT_ASSERTION(BigNumInitBytes(&num, 4, nullptr), "data || !bytes");
}

TEST(BigNum, CompareDecidesByDigitCountFirst) {
    Num small("FFFFFFFFFFFFFFFF");
    Num large("10000000000000000");
    Num same("FFFFFFFFFFFFFFFF");
    Num lowerTop("FFFFFFFEFFFFFFFF");
    EXPECT_EQ(BigNumCompare(large, small), 1);
    EXPECT_EQ(BigNumCompare(small, large), -1);
    EXPECT_EQ(BigNumCompare(small, same), 0);
    EXPECT_EQ(BigNumCompare(lowerTop, small), -1);
    EXPECT_EQ(BigNumCompare(Num(), Num(1u)), -1);
    EXPECT_EQ(BigNumCompare(Num(), Num()), 0);
}

TEST(BigNum, UntrimmedNumberFailsItsInvariant) {
    Num num("100000000");
    num[1] = 0;
    EXPECT_ASSERTION(BigNumCompare(num, num), "!thisCount || (*this)[thisCount - 1]");
    EXPECT_ASSERTION(num.Trim(3), "count <= Count()");
}

TEST(BigNum, Products) {
    struct {
        const char * a;
        const char * b;
        const char * product;
    } const cases[] = {
        { kMulA, kMulB, kMulAB },
        { kMulB, kMulA, kMulAB },
        { kOnes128, kOnes128, kOnes128Sq },
        { kSqA, kSqA, kSqA2 },
        { "FFFFFFFF", "FFFFFFFF", "FFFFFFFE00000001" },
        { kMulA, "0", "0" },
        { "0", kMulB, "0" },
        { kMulA, "1", kMulA },
    };
    for (const auto & c : cases) {
        Num a(c.a), b(c.b), out;
        BigNumMul(&out, a, b);
        EXPECT_EQ(ToHex(out), c.product) << c.a << " * " << c.b;
        if (!strcmp(c.a, c.b)) {
            BigNumSquare(&out, a);
            EXPECT_EQ(ToHex(out), c.product) << c.a << " squared";
        }
    }
}

TEST(BigNum, ProductsMayOverwriteTheirArguments) {
    Num a(kMulA), b(kMulB);
    BigNumMul(&a, a, b);
    EXPECT_EQ(ToHex(a), kMulAB);

    Num c(kMulA), d(kMulB);
    BigNumMul(&d, c, d);
    EXPECT_EQ(ToHex(d), kMulAB);

    Num s(kSqA);
    BigNumSquare(&s, s);
    EXPECT_EQ(ToHex(s), kSqA2);
}

TEST(BigNum, Shifts) {
    struct {
        unsigned     bits;
        const char * left;
        const char * right;
    } const cases[] = {
        { 0, kShX, kShX },
        { 1, kShXL1, kShXR1 },
        { 13, kShXL13, kShXR13 },
        { 31, kShXL31, kShXR31 },
    };
    for (const auto & c : cases) {
        Num x(kShX), out;
        BigNumShiftLeft(&out, x, c.bits);
        EXPECT_EQ(ToHex(out), c.left) << c.bits;
        BigNumShiftRight(&out, x, c.bits);
        EXPECT_EQ(ToHex(out), c.right) << c.bits;

        // In place.
        BigNumShiftLeft(&x, x, c.bits);
        EXPECT_EQ(ToHex(x), c.left) << c.bits;
        FromHex(&x, kShX);
        BigNumShiftRight(&x, x, c.bits);
        EXPECT_EQ(ToHex(x), c.right) << c.bits;
    }

    // A right shift that empties the top digit trims it; one that empties the number leaves no digits.
    Num one(1u), out;
    BigNumShiftRight(&out, one, 1);
    EXPECT_EQ(out.Count(), 0u);
    Num two("100000000");
    BigNumShiftRight(&out, two, 1);
    EXPECT_EQ(out.Count(), 1u);
    EXPECT_EQ(out[0], 0x80000000u);

    EXPECT_ASSERTION(BigNumShiftLeft(&out, one, 32), "b < 8 * sizeof(Val)");
}

TEST(BigNum, SetBitRange) {
    struct {
        unsigned     first;
        unsigned     count;
        const char * value;
    } const cases[] = {
        { 0, 0, "0" },
        { 40, 0, "0" },
        { 0, 1, "1" },
        { 5, 1, "20" },
        { 31, 1, "80000000" },
        { 31, 2, "180000000" },
        { 0, 64, "FFFFFFFFFFFFFFFF" },
        { 28, 40, "FFFFFFFFFF0000000" },
        { 64, 1, "10000000000000000" },
    };
    for (const auto & c : cases) {
        Num num(kMulA);
        BigNumSetBitRange(&num, c.first, c.count);
        EXPECT_EQ(ToHex(num), c.value) << c.first << "," << c.count;
    }
}

TEST(BigNum, Division) {
    struct {
        const char * a;
        const char * b;
        const char * q;
        const char * r;
    } const cases[] = {
        { kDivTopOnesA, kDivTopOnesB, kDivTopOnesQ, kDivTopOnesR },     // top digit 0xFFFFFFFF
        { kDivNormaliseA, kDivNormaliseB, kDivNormaliseQ, kDivNormaliseR },
        { kDivSmallA, kDivSmallB, kDivSmallQ, kDivSmallR },
        { kDivSmall2A, kDivSmall2B, kDivSmall2Q, kDivSmall2R },
        { kDivHugeA, kDivHugeB, kDivHugeQ, kDivHugeR },
        { kDivEdgeA, kDivEdgeB, kDivEdgeQ, kDivEdgeR },
        { kDivEdge2A, kDivEdge2B, kDivEdge2Q, kDivEdge2R },
        { kDivEdge2B, kDivEdge2A, "0", kDivEdge2B },                    // a < b
        { kMulB, kMulA, "0", kMulB },                                   // fewer digits
        { kDivTopOnesB, kDivTopOnesB, "1", "0" },                       // a == b
        { "0", "5", "0", "0" },
    };
    for (const auto & c : cases) {
        Num a(c.a), b(c.b), q, r;
        BigNumDivMod(a, b, &r, &q);
        EXPECT_EQ(ToHex(q), c.q) << c.a << " / " << c.b;
        EXPECT_EQ(ToHex(r), c.r) << c.a << " % " << c.b;

        Num r2;
        BigNumDivMod(a, b, &r2, nullptr);
        EXPECT_EQ(ToHex(r2), c.r);
    }
}

TEST(BigNum, DivisionOutputsMayBeItsInputs) {
    Num a(kDivNormaliseA), b(kDivNormaliseB);
    BigNumDivMod(a, b, &a, &b);
    EXPECT_EQ(ToHex(a), kDivNormaliseR);
    EXPECT_EQ(ToHex(b), kDivNormaliseQ);

    Num c(kDivHugeA), d(kDivHugeB);
    BigNumDivMod(c, d, &d, &c);
    EXPECT_EQ(ToHex(c), kDivHugeQ);
    EXPECT_EQ(ToHex(d), kDivHugeR);
}

TEST(BigNum, ModAgainstNormalisedDivisor) {
    Num a(kDivTopOnesA), b(kDivTopOnesB), r;
    BigNumMod(&r, a, b);
    EXPECT_EQ(ToHex(r), kDivTopOnesR);
    BigNumMod(&a, a, b);
    EXPECT_EQ(ToHex(a), kDivTopOnesR);

    Num m(kDivHugeA), n(kDivHugeB);
    BigNumMod(&n, m, n);
    EXPECT_EQ(ToHex(n), kDivHugeR);

    Num unnormalised(kDivNormaliseB);
    EXPECT_ASSERTION(BigNumMod(&r, a, unnormalised), "b.Count() && (b[b.Count() - 1] & 0x80000000)");
}

TEST(BigNum, DivisionFaults) {
    Num a(kDivSmallA), zero, r, q;
    EXPECT_ASSERTION(BigNumDivMod(a, zero, &r, &q), "b.Count() && b[b.Count() - 1]");
    Num b(7u);
    EXPECT_ASSERTION(BigNumDivMod(a, b, &r, &r), "instance != remainder");
}

TEST(BigNum, PowMod) {
    struct {
        const char * base;
        const char * exponent;
        const char * modulus;
        const char * result;
    } const cases[] = {
        { kPowBase, kPowExp, kPowM, kPowResult },                       // 512-bit, top digit 0xFFFFFFFF
        { kPowBaseAbove, kPowExp, kPowM, kPowBaseAboveResult },         // base above the modulus
        { kPowBaseWide, kPowExp, kPowM, kPowBaseWideResult },           // base with more digits
        { kPowM, kPowExp, kPowM, "0" },                                 // base equal to the modulus
        { kPowBase2, kPowExp2, kPowM2, kPowResult2 },                   // top digit 1: shift of 31
        { "75BCD15", "10001", "F4243", kPowSmallResult },               // 123456789 ^ 65537 mod 1000003
        { "2", kPowExp, kPowM, kPowG2Result },
        { kPowBase, "0", kPowM, "1" },
        { "0", "0", kPowM, "1" },
        { "0", kPowExp, kPowM, "0" },
        { kPowBase, "1", kPowM, kPowBase },
        { "3", "2", "7", "2" },
    };
    for (const auto & c : cases) {
        Num base(c.base), exponent(c.exponent), modulus(c.modulus), result;
        BigNumPowMod(&result, base, exponent, modulus);
        EXPECT_EQ(ToHex(result), c.result) << c.base << " ^ " << c.exponent << " mod " << c.modulus;
    }
}

TEST(BigNum, PowModResultMayBeAnArgument) {
    Num base(kPowBase), exponent(kPowExp), modulus(kPowM);
    BigNumPowMod(&base, base, exponent, modulus);
    EXPECT_EQ(ToHex(base), kPowResult);

    FromHex(&base, kPowBase);
    BigNumPowMod(&exponent, base, exponent, modulus);
    EXPECT_EQ(ToHex(exponent), kPowResult);

    FromHex(&exponent, kPowExp);
    BigNumPowMod(&modulus, base, exponent, modulus);
    EXPECT_EQ(ToHex(modulus), kPowResult);

    Num zero;
    EXPECT_ASSERTION(BigNumPowMod(&base, base, exponent, zero), "b.Count() && b[b.Count() - 1]");
}

TEST(BigNum, RandomDigitsFromSeed) {
    // Expected digits follow the seeded recurrence computed independently.
    Num seed;
    const u32 seedDigits[] = { 0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555 };
    BigNumInitBytes(&seed, sizeof(seedDigits), seedDigits);

    const u32 first[] = { 0x04C5E271, 0x7202D78F, 0x58D1F40D, 0xB8F3CB81, 0x9FC1E800, 0xC213F349,
                          0x91DABB22, 0x9832D3BC, 0x52AC1197, 0x01226DA3, 0xD8E6BB6D, 0xB918ACFC,
                          0xB6CDC180, 0x2F0221B6, 0x1EAA16F4, 0xA34AB598 };
    const u32 seedAfter[] = { 0x4BB2B918, 0x5345B6CD, 0x35542F02, 0x4AC61EAA, 0x3875A34A };
    Num num;
    BigNumRandom(&num, 512, &seed);
    ASSERT_EQ(num.Count(), 16u);
    EXPECT_EQ(memcmp(num.Data(), first, sizeof(first)), 0);
    ASSERT_EQ(seed.Count(), 5u);
    EXPECT_EQ(memcmp(seed.Data(), seedAfter, sizeof(seedAfter)), 0);

    // The next call continues from the rotated seed.
    const u32 second[] = { 0x955942D0, 0x1AEF1B11, 0xFD54B0F9, 0x00D132A8, 0xD21E8884, 0x3E50D653,
                           0xB69A9AEB, 0x11A4D1D2, 0x7CEC8135, 0x467A192E, 0x43BF2A11, 0xD2A573F1,
                           0x5BBDD23A, 0x6E767DAB, 0x1E991E82, 0x3E459872 };
    BigNumRandom(&num, 512, &seed);
    ASSERT_EQ(num.Count(), 16u);
    EXPECT_EQ(memcmp(num.Data(), second, sizeof(second)), 0);
}

TEST(BigNum, RandomMasksTheTopDigit) {
    Num seed;
    const u32 seedDigits[] = { 0xDEADBEEF, 0x01234567, 0x89ABCDEF };
    BigNumInitBytes(&seed, sizeof(seedDigits), seedDigits);
    Num num;
    BigNumRandom(&num, 33, &seed);
    ASSERT_EQ(num.Count(), 2u);
    EXPECT_EQ(num[0], 0x4B074F7Au);
    EXPECT_EQ(num[1], 1u);
    const u32 seedAfter[] = { 0x89ABCDEF, 0x4A8C4B07, 0x454795C0 };
    ASSERT_EQ(seed.Count(), 3u);
    EXPECT_EQ(memcmp(seed.Data(), seedAfter, sizeof(seedAfter)), 0);

    // An empty seed counts as the digit 0.
    Num empty;
    BigNumRandom(&num, 40, &empty);
    ASSERT_EQ(num.Count(), 2u);
    EXPECT_EQ(num[0], 0x1DF7C5F3u);
    EXPECT_EQ(num[1], 0x3Eu);
    ASSERT_EQ(empty.Count(), 1u);
    EXPECT_EQ(empty[0], 0x5A9D139Du);

    // No bits: nothing drawn, the seed unchanged.
    BigNumRandom(&num, 0, &seed);
    EXPECT_EQ(num.Count(), 0u);
    EXPECT_EQ(memcmp(seed.Data(), seedAfter, sizeof(seedAfter)), 0);

    EXPECT_ASSERTION(BigNumRandom(&seed, 32, &seed), "seed != this");
}
