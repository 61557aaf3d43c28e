// The supplier catalogue line procedures on the engine under test: one table of every kind
// (the product written, or the refusal with its reason), the price updates of found
// products, bad lines that change nothing, repeats, two companies, and two connections
// taking new codes at once.
#include "products/procedures/PriceProcedures.h"
#include "tests/exchange/CatalogueFixture.h"
#include "tests/support/TestMain.h"

#include <QRegularExpression>

#include <atomic>
#include <mutex>
#include <thread>

using namespace kovira;
using namespace kovira::test;

namespace {

// The product column a short name of the table stands for (model, colour and size follow the category).
QString columnOf(const QString &key, int category)
{
    // Category 4 reads the hliou columns and every other category the skeletoi ones. Category 2
    // lens rows would land on skeletoi as well, which is why their expectations use keys such as
    // sph, cyl and bc instead of model, colour and size.
    const QString p = category == 4 ? QStringLiteral("product_hliou_") : QStringLiteral("product_skeletoi_");
    static const QHash<QString, QString> fixedNames{
        {QStringLiteral("title"), QStringLiteral("product_title")},
        {QStringLiteral("typos"), QStringLiteral("product_typos")},
        {QStringLiteral("cat"), QStringLiteral("product_productcategory_id")},
        {QStringLiteral("w"), QStringLiteral("product_priceXodrikhs")},
        {QStringLiteral("r"), QStringLiteral("product_priceLianikhs")},
        {QStringLiteral("mw"), QStringLiteral("product_markupXodrikhs")},
        {QStringLiteral("mr"), QStringLiteral("product_markupLianikhs")},
        {QStringLiteral("sb"), QStringLiteral("Product_SupplierBarCode")},
        {QStringLiteral("sb1"), QStringLiteral("Product_SupplierBarCode1")},
        {QStringLiteral("pos"), QStringLiteral("product_position")},
        {QStringLiteral("code"), QStringLiteral("product_code")},
        {QStringLiteral("bar"), QStringLiteral("Product_BarCode")},
        {QStringLiteral("sph"), QStringLiteral("product_fakoiEpafhs_sphere")},
        {QStringLiteral("cyl"), QStringLiteral("product_fakoiEpafhs_cylinder")},
        {QStringLiteral("ax"), QStringLiteral("product_fakoiEpafhs_moires")},
        {QStringLiteral("bc"), QStringLiteral("product_fakoiEpafhs_kabylothta")},
        {QStringLiteral("dia"), QStringLiteral("product_fakoiEpafhs_diametros")},
        {QStringLiteral("add"), QStringLiteral("product_fakoiEpafhs_Add")},
        {QStringLiteral("addt"), QStringLiteral("product_fakoiEpafhs_AddText")},
        {QStringLiteral("water"), QStringLiteral("product_fakoiEpafhs_water")},
    };
    // These three keys are answered before the table lookup because their column depends on the
    // category prefix; the names in the hash are the same for every category.
    if (key == QLatin1String("model"))
        return p + QStringLiteral("modello");
    if (key == QLatin1String("colour"))
        return p + QStringLiteral("color");
    if (key == QLatin1String("size"))
        return p + QStringLiteral("megethos");
    // An unlisted key gives an empty string, which everyKind turns into a failure naming the key,
    // so a misspelt expectation cannot pass unnoticed. The keys count and material never get here,
    // as everyKind handles them first.
    return fixedNames.value(key);
}

// Compares as Money when the expectation reads as a number, so "100.50" matches whatever form the
// engine returns the price in, and as text otherwise. A null column or an empty expectation goes
// to the text comparison, where null reads as an empty string and so equals only an empty
// expectation.
bool sameValue(const QVariant &actual, const QString &expected)
{
    bool numeric = false;
    const Money want = Money::fromString(expected, &numeric);
    if (numeric && !expected.isEmpty() && !actual.isNull()) {
        bool ok = false;
        const Money got = Money::fromVariant(actual, &ok);
        // A stored value that does not read as a number fails here instead of being compared
        // through whatever Money the failed conversion left.
        return ok && got == want;
    }
    return actual.toString() == expected;
}

} // namespace

// Each test feeds single lines to the import, mostly through f.line, which returns 1 for a line
// accepted and -1 for one refused with a reason, and then reads the product columns back through
// the same fixture. Since 1 is also the answer for a line passed over, the tests check product
// counts beside the return value.
class TestCatalogueLines : public QObject {
    Q_OBJECT
    CatalogueFixture f;

private slots:
    // Qt Test calls init before every test function and again for each data row. The tests rely on
    // that fresh start: anotherCompanysCall expects 0 products, and numberingUnderLoad expects the
    // numbers to begin at 1.
    void init() { f.setUp(); }

    // Every kind: its lines (each with the result it must give), the type shortcut it names,
    // and what the last product of the company holds afterwards ("none": no product), or
    // the words of the last refusal.
    void everyKind_data()
    {
        // The columns must be added in the order in which the row helper streams its values, and
        // their names and types must match the QFETCH lines of everyKind.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QStringList>("lines");
        // Runs parallel to lines: results.at(i) is what line i must return, so both lists need the
        // same length. The last entry also decides how everyKind reads the expected text.
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<QString>("expected");
        // The expectations hold Greek text in plain char literals, hence the conversion with
        // fromUtf8. The expected string is a list of key=value pairs separated by semicolons, or
        // the single word none, or words from the refusal.
        auto row = [](const char *name, int kind, const char *shortcut, QStringList lines, QList<int> results, const char *expected) {
            QTest::newRow(name) << kind << QString::fromUtf8(shortcut) << lines << results << QString::fromUtf8(expected);
        };
        // A line passed over also returns 1, so a row using one proves a product was written only
        // through its expected columns, and a row expecting none proves the opposite through the
        // count.
        const QList<int> one{1}, refused{-1};
        // The price field has no decimal mark: its last two digits are the decimals, so 00012345
        // gives 123.45, and as the layout has one price it serves for wholesale and retail. The
        // barcode loses its leading zero. The type is made without markups, so prices are expected
        // as the line gives them; newProductMarkups covers raised ones.
        row("1 frame, 00012345 is 123.45", 1, "RB",
            {fixedLine({{2, "RB"}, {4, "RB3025"}, {10, "58"}, {14, "001"}, {20, "08053672000001"}, {46, "VISTA"}, {84, "00012345"}})}, one,
            "title=RB3025/001/58;typos=ΣΚΕΛΕΤΟΙ  RB3025/001/58;cat=3;w=123.45;r=123.45;sb=8053672000001;model=RB3025;colour=001;size=58");
        // Barcode, type and price are all filled in, so the word CLIP at position 46, where the
        // row above has VISTA, is what makes the line pass over without a product.
        row("1 CLIP passed over", 1, "RB", {fixedLine({{2, "RB"}, {4, "RB3025"}, {20, "8053672000001"}, {46, "CLIP"}, {84, "00012345"}})}, one, "none");
        row("2", 2, "RB",
            {fixedLine({{2, "RB"}, {4, "RB2140"}, {10, "50"}, {14, "901"}, {21, "8053672111111"}, {46, "SOLE"}, {84, "00010050"}, {92, "00020000"}})},
            one, "title=RB2140/901/50;cat=4;w=100.50;r=200;sb=8053672111111");
        // This fixed layout writes its prices with a decimal comma, unlike kinds 1 and 2. Blanks
        // inside the model are dropped, so "CARRERA 1" is stored as CARRERA1.
        row("3", 3, "SAF",
            {fixedLine({{10, "SAF"}, {20, "807"}, {24, "52"}, {29, "716736012345"}, {42, "V"}, {44, "80,00"}, {56, "160,00"}, {68, "CARRERA 1"}})}, one,
            "title=CARRERA1/807/52;cat=3;w=80;r=160;sb=716736012345");
        // The colour is put together from two fields, 086 and HA giving 086-HA, and the seven
        // digits 5218140 are cut into 52-18-140. The digit 2 at position 75 selects category 4.
        row("4 colour and size shaped", 4, "CAR",
            {fixedLine({{7, "086"}, {20, "762753123456"}, {33, "CA5001"}, {49, "HA"}, {68, "5218140"}, {75, "2"}, {78, "CAR"}, {84, "00009000"}, {92, "00018000"}})},
            one, "title=CA5001/086-HA/52-18-140;cat=4;w=90;r=180;colour=086-HA;size=52-18-140");
        row("4 blank model passed over", 4, "CAR", {fixedLine({{20, "762753123456"}, {75, "2"}, {78, "CAR"}, {84, "00009000"}, {92, "00018000"}})}, one,
            "none");
        // This line has no barcode either, which shows that the category is judged first: with 7
        // the line is passed over and returns 1, while the next row, with category 1 and the
        // barcode still missing, is refused with -1.
        row("4 another category passed over, barcode or not", 4, "CAR", {fixedLine({{33, "CA5001"}, {75, "7"}, {78, "CAR"}})}, one, "none");
        row("4 empty barcode refused", 4, "CAR", {fixedLine({{33, "CA5001"}, {75, "1"}, {78, "CAR"}, {84, "00009000"}, {92, "00018000"}})}, refused,
            "barcode προμηθευτή");
        // The shortcut arrives as "AM" with two trailing blanks and must still find type AM. The
        // rows for kinds 18, 22 and 23 put blanks on both sides of it.
        row("7", 7, "AM", {tabs({"ΗΛΙΟΥ", "5201", "AM  ", "M1", "C1", "50", "70,00", "140,00"})}, one, "title=M1/C1/50;cat=4;w=70;r=140;sb=5201");
        // The first letter is split from the model, so SDR100 gives category 4 and model DR100.
        // The second field is split after its two digits, so 52BLK gives size 52 and colour BLK.
        row("9 letter and model, size and colour", 9, "DR", {tabs({"SDR100", "52BLK", "9001", "DR", "55,5", "111"})}, one,
            "title=DR100/BLK/52;cat=4;w=55.50;r=111;model=DR100;colour=BLK;size=52");
        // Of the three pieces parted by blanks only the last stays as the model. Both price fields
        // are empty and are stored as 0 instead of being refused.
        row("11 AB CD 1234 is 1234", 11, "BN", {tabs({"9011", "x", "SUNGLASSES", "BN", "AB CD 1234", "y", "C9", "49", "", ""})}, one,
            "title=1234/C9/49;cat=4;w=0;r=0;model=1234");
        row("12", 12, "UN", {tabs({"UN", "M 12", "C 3", "5 4", "77 01", "ΟΡΑΣΕΩΣ", "40", "80"})}, one, "title=M12/C3/54;cat=3;sb=7701;w=40;r=80");
        row("13", 13, "MA",
            {fixedLine({{1, "MA"}, {3, "ML123"}, {20, "889214000001"}, {53, "BLACK"}, {68, "5217"}, {75, "S"}, {84, "00012000"}, {92, "00024000"}})}, one,
            "title=ML123/BLACK/5217;cat=4;w=120;r=240;sb=889214000001");
        // One field carries shortcut, model and colour: PO, then MOD-12 joined to MOD12 and COL-99
        // joined to COL99. There is no size, yet the title keeps its second slash. The euro sign
        // is dropped and the single price 89,90 fills both wholesale and retail.
        row("14 pieces of field 1", 14, "PO", {tabs({"PO----MOD-12-COL-99", "ΓΥΑΛΙΑ ΗΛΙΟΥ ΑΝΔΡΙΚΑ", "1400", "89,90 €"})}, one,
            "title=MOD12/COL99/;cat=4;w=89.90;r=89.90;sb=1400");
        row("15", 15, "NO", {tabs({"NO", "ΟΡΑΣΕΩΣ", "N 1", "C 1", "5 1", "15 00", "30", "60"})}, one, "title=N1/C1/51;cat=3;sb=1500;w=30;r=60");
        row("18 empty retail is the wholesale", 18, "QU", {tabs({"1800", "Q1", " QU ", "ΗΛΙΟΥ", "45,00 €", ""})}, one, "title=Q1//;cat=4;w=45;r=45");
        row("19 begins with", 19, "OR", {tabs({"OR", "ΗΛΙΟΥ ΑΝΔΡ", "O 1", "C1", "50", "", "ignored"})}, one, "title=O1/C1/50;cat=4;w=0;r=0");
        row("20", 20, "EX", {tabs({"ΟΡΑΣΕΩΣ", "EX", "E1", "C2", "33,3", "66,6"})}, one, "title=E1/C2/;cat=3;w=33.30;r=66.60");
        row("21", 21, "OS", {tabs({"OSX1", "ΟΡΑΣΕΩΣ", "O21", "C", "48", "20 €", "40 €"})}, one, "title=O21/C/48;cat=3;w=20;r=40");
        // What an unknown category does depends on the kind: here ΘΗΚΕΣ passes over quietly with
        // 1, whereas badLines expects the same word to be refused for kind 7.
        row("21 another category passed over", 21, "OS", {tabs({"OSX1", "ΘΗΚΕΣ", "O21", "C", "48", "20 €", "40 €"})}, one, "none");
        row("22", 22, "MI", {tabs({"22 00", " MI ", "ΗΛΙΟΥ", "MI1", "C", "52", "10,00€", "20,00€"})}, one, "title=MI1/C/52;cat=4;sb=2200;w=10;r=20");
        row("23 one price", 23, "DV", {tabs({" DV ", "ΗΛΙΟΥ", "DV 7", "99,00 €"})}, one, "title=DV7//;cat=4;w=99;r=99");
        row("24", 24, "FW", {tabs({"FW", "ΟΡΑΣΕΩΣ", "F1", "C1", "12", "24"})}, one, "title=F1/C1/;cat=3;w=12;r=24");
        // The first field is taken apart by its marks: OT before the dash is the type, MOD7 up to
        // the bracket the model, RED inside the brackets the colour, and 52 after them the size.
        // No field names a category, and 3 is expected.
        row("25 model, colour, size from the text", 25, "OT", {QStringLiteral("A1OT-MOD7(RED)52 x\t2500\t30\t60")}, one,
            "title=MOD7/RED/52;cat=3;sb=2500;w=30;r=60");
        row("26", 26, "ID", {tabs({"ID", "SUNGLASSES", "I1", "C1", "50", "25", "50"})}, one, "title=I1/C1/50;cat=4;w=25;r=50");
        // The slash cuts the third field into model 2877 and colour 6057, and the size becomes 0.
        // The fourth field, A12, goes to the position and not to the colour.
        row("27 2877/6057", 27, "HB", {tabs({"ΟΡΑΣΕΩΣ", "HB", "2877/6057", "A12", "50 €", "100 €"})}, one,
            "title=2877/6057/0;cat=3;model=2877;colour=6057;size=0;pos=A12;w=50;r=100");
        row("28", 28, "MJ", {tabs({"ΗΛΙΟΥ", "MJ", "MJ 1", "C 1", "28 00", "", ""})}, one, "title=MJ1/C1/;cat=4;sb=2800;w=0;r=0");
        row("29", 29, "ST", {tabs({"Γ.ΗΛΙΟΥ", "ST", "S1", "C1", "10", "20"})}, one, "title=S1/C1/;cat=4;w=10;r=20");
        row("30", 30, "MC", {tabs({"3000", "OPHTHALMIC FRAME", "MC", "M 1", "C 1", "5 0", "", ""})}, one, "title=M1/C1/50;cat=3;sb=3000;w=0;r=0");
        // Only the first point cuts: MOD.COL.X gives model MOD and colour COL.X with its point
        // kept. Kind 85 below does the same with M85.C.1, and in both the absent size is written
        // as 0.
        row("31 cut at points", 31, "II", {tabs({"SOLE", "31 00", "II", "MOD.COL.X", "10 €", "20 €"})}, one,
            "title=MOD/COL.X/0;cat=4;sb=3100;w=10;r=20");
        row("32", 32, "OX", {tabs({"VISTA", "3200", "OX", "O X1", "10 €", "20 €"})}, one, "title=OX1/0/0;cat=3;sb=3200");
        row("37 second barcode and material", 37, "ET", {tabs({"VISTA", "ET", "E37", "C", "50", "3700", "3701", "ACETATE", "10 €", "20 €"})}, one,
            "title=E37/C/50;cat=3;sb=3700;sb1=3701;material=ACETATE");
        row("38", 38, "30", {tabs({"SOLE", "30", "M38", "C", "50", "3800", "3801", "10 €", "20 €"})}, one, "title=M38/C/50;cat=4;sb=3800;sb1=3801");
        // The point is a thousands mark and the comma the decimal mark, so 1.234,50 € must be
        // stored as 1234.50.
        row("39 1.234,50 €", 39, "DX", {tabs({"3900", "ΗΛΙΟΥ", "DX", "D1", "C1", "50", "1.234,50 €", "2.469,00 €"})}, one,
            "title=D1/C1/50;cat=4;w=1234.50;r=2469");
        row("41 no size, a position", 41, "MY", {tabs({"MY", "SUNGLASSES", "P7", "M41", "C41", "10 €", "20 €"})}, one, "title=M41/C41/;cat=4;pos=P7");
        row("43", 43, "VI", {tabs({"VI", "ΟΡΑΣΕΩΣ", "4300", "V1", "C1", "50", "10", "20"})}, one, "title=V1/C1/50;cat=3;sb=4300");
        row("44", 44, "GV", {tabs({"Γυαλιά Ηλίου", "GV", "4400", "G1", "C1", "50", "35,00 €"})}, one, "title=G1/C1/50;cat=4;w=35;r=35");
        row("45", 45, "NA", {tabs({"FRAMES", "4500", "NA", "N1/C1", "10 €", "20 €"})}, one, "title=N1/C1/;cat=3");
        row("46", 46, "DE", {tabs({"DE", "SUNGLASSES", "D46/C46", "54", "4600", "10 €", "20 €"})}, one, "title=D46/C46/54;cat=4;sb=4600");
        // The first two pieces are model and colour, and the rest is joined into the size, so "5
        // 2" becomes 52. Kind 49 below orders its pieces differently: the leading X is dropped,
        // M49 is the model, 52 and 18 join to 5218, and C49 at the end is the colour.
        row("47 cut at blanks", 47, "WS", {tabs({"4700", "WS", "VISTA", "W47 C47 5 2", "10 €", "20 €"})}, one, "title=W47/C47/52;cat=3");
        row("48", 48, "AF", {tabs({"AF", "SUN", "4800", "A48", "C48", "50", "10 €", "20 €"})}, one, "title=A48/C48/50;cat=4;sb=4800");
        row("48 empty barcode refused", 48, "AF", {tabs({"AF", "SUN", "", "A48", "C48", "50", "10 €", "20 €"})}, refused, "barcode προμηθευτή");
        row("49", 49, "MO", {tabs({"4900", "SUN", "MO", "X M49 52 18 C49", "10 €", "20 €"})}, one, "title=M49/C49/5218;cat=4");
        row("50", 50, "JI", {tabs({"SUN", "JI", "J50", "C50", "50", "5000", "10 €", "20 €"})}, one, "title=J50/C50/50;cat=4;sb=5000");
        // The first dash ends the model and the later one is dropped from the colour, so S51-C-X
        // gives S51 and CX. This differs from the rows cut at points, where the later point stays
        // in the colour.
        row("51 cut at dashes", 51, "SP", {tabs({"5100", "S51-C-X", "52", "SP", "VISTA", "10 €", "20 €"})}, one, "title=S51/CX/52;cat=3");
        row("85", 85, "SC", {tabs({"SOLE", "8500", "SC", "M85.C.1", "10 €", "20 €"})}, one, "title=M85/C.1/0;cat=4;sb=8500");
        // The digits come without decimal marks and are scaled by field: 125 is 1,25 and 75 is
        // 0,75, while 86 is 8,60. The separate "-" field gives the sphere its sign, and the
        // cylinder is made negative without one. The supplier barcode 8000 also becomes the
        // product's own barcode. The extra TAB closes the last, empty field.
        row("80 scaled, cylinder negative", 80, "BL", {tabs({"BL", "x", "8000", "-", "125", "86", "75", "180", ""}) + u'\t'}, one,
            "title=-1,25/-0,75/180/8,60/0,00/0,00/;cat=2;sph=-1.25;cyl=-0.75;ax=180;bc=8.6;dia=0;add=0;bar=8000;sb=8000;w=0;r=0");
        // The field count decides what the tail means. With eight fields the last one, 90, is the
        // axis and the cylinder is 0, written +0,00 in the title; with nine, as in the next row,
        // cylinder and axis both follow the diameter. The second field becomes the product code.
        row("81 eight fields", 81, "AC", {tabs({"AC", "LENS81", "x", "8100", "8,6", "-2,00", "14,2", "90"})}, one,
            "title=-2,00/+0,00/90/8,60/14,20/0,00/;code=LENS81;sb=8100;cyl=0;ax=90");
        row("81 nine fields", 81, "AC", {tabs({"AC", "LENS82", "x", "8101", "8,6", "-2,00", "14,2", "-0,75", "180"})}, one,
            "title=-2,00/-0,75/180/8,60/14,20/0,00/;code=LENS82;cyl=-0.75;ax=180");
        // Two scales meet in one line: 86 is divided by ten to 8,60, while 1420, -250 and 125 are
        // divided by a hundred. The sphere brings its own minus sign, but the cylinder 125 is
        // unsigned and is stored as -1,25.
        row("82", 82, "AM", {tabs({"AM", "8200", "86", "1420", "-250", "125", "90", ""})}, one,
            "title=-2,50/-1,25/90/8,60/14,20/0,00/;sb=8200;bc=8.6;dia=14.2");
        // HIGH is not a number, so it goes to the text column and the numeric addition stays 0.
        // Sending the same line twice must leave one product, so a text addition has to be matched
        // too when the product is looked for.
        row("83 HIGH twice", 83, "JJ",
            {tabs({"x", "JJ", "-1,00", "0", "0", "8,4", "14,0", "HIGH"}) + u'\t', tabs({"x", "JJ", "-1,00", "0", "0", "8,4", "14,0", "HIGH"}) + u'\t'},
            {1, 1}, "title=-1,00/+0,00/0/8,40/14,00/HIGH/;add=0;addt=HIGH;count=1");
        row("84", 84, "CV", {tabs({"x", "CV", "+1,50", "-0,75", "180", "8,6", "14,2", "+2,00"})}, one,
            "title=+1,50/-0,75/180/8,60/14,20/2,00/;add=2;sph=1.5");
        // The second line has the same barcode but another sphere. The product is found and its
        // sphere and title are rewritten, and the wholesale price moves from 50 to 60. Retail
        // stays at 120 although the line says 999, so for this kind a found product takes only the
        // wholesale price.
        row("86 new, then rewritten", 86, "MN",
            {tabs({"MN", "8600", "-3,00/-1,00/90/8,0/10,5/0", "50 €", "120 €"}), tabs({"MN", "8600", "-2,00/-1,00/90/8,0/10,5/0", "60 €", "999 €"})}, {1, 1},
            "title=-2,00/-1,00/90/8,00/10,50/0,00;sph=-2;w=60;r=120;sb=8600;count=1");
        row("87 water", 87, "OM", {tabs({"x", "OM", "-1", "0", "0", "8,6", "14", "8700", "38"})}, one, "title=-1,00/+0,00/0/8,60/14,00/0,00/;water=38;sb=8700");
        // These kinds have a Member but no line layout, so the refusal has to come from the line
        // procedure itself. The shortcut is left empty because no type is needed to reach it.
        for (int kind : {40, 100, 101, 102})
            QTest::newRow(qPrintable(QStringLiteral("%1 has no layout").arg(kind))) << kind << QString() << QStringList{tabs({"a", "b", "c"})} << refused
                                                                                    << QStringLiteral("διάταξη γραμμής");
    }
    // Runs the row's lines in order and then takes one of three ways out: the refusal's words when
    // the last result is -1, an unchanged product count for none, or a column by column check of
    // the last product.
    void everyKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, shortcut);
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, results);
        QFETCH(QString, expected);
        // The pointer is read again further down for the manufacturer's name, so a kind without a
        // Member has to stop the test here.
        const exchange::catalogue::Member *member = exchange::catalogue::memberOfKind(kind);
        QVERIFY(member);
        const qint64 type = shortcut.isEmpty() ? 0 : f.type(kind, shortcut);
        const int before = f.products();
        QString reason;
        for (int i = 0; i < lines.size(); ++i) {
            const int r = f.line(kind, lines.at(i), 1, &reason);
            // The macro leaves the function at the first unexpected result, so later lines do not
            // run against a state the row did not plan for. The message carries the line number
            // counted from 1 and the reason given.
            QVERIFY2(r == results.at(i), qPrintable(QStringLiteral("line %1 gave %2: %3").arg(i + 1).arg(r).arg(reason)));
        }
        // A refusal must name its cause and leave the product count as it was. Returning here
        // matters, since the checks below would otherwise look at a product that this row never
        // made.
        if (results.last() == -1) {
            QVERIFY2(reason.contains(expected), qPrintable(reason));
            QCOMPARE(f.products(), before);
            return;
        }
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        if (expected == QLatin1String("none")) {
            QCOMPARE(f.products(), before);
            return;
        }
        const qint64 product = f.lastProduct();
        QVERIFY(product > 0);
        // The category is read from the stored product and not from the expectation, because it
        // chooses between the hliou and skeletoi columns and gives the title used in the
        // product_typos check.
        const int category = f.column(product, QStringLiteral("product_productcategory_id")).toInt();
        // What every new product carries.
        QCOMPARE(f.column(product, QStringLiteral("product_manufacturerType_id")).toLongLong(), type);
        // The manufacturer expected is the one the kind's Member names, looked up under company A,
        // and not something written in the data row.
        QCOMPARE(f.column(product, QStringLiteral("product_manufacturer_id")).toLongLong(),
                 f.manufacturer(f.a.company, QString::fromUtf8(member->manufacturer)));
        QCOMPARE(f.column(product, QStringLiteral("product_supplier_id")).toLongLong(), f.supplierA);
        QCOMPARE(f.column(product, QStringLiteral("product_vatstate_id")).toLongLong(), f.vatA);
        QCOMPARE(f.column(product, QStringLiteral("product_measures_id")).toInt(), 1);
        // The values come from numbering and are not foreseen by most rows, so it is enough here
        // that they are filled; numberingUnderLoad checks the numbers themselves.
        QVERIFY(!f.column(product, QStringLiteral("product_code")).toString().isEmpty());
        QVERIFY(!f.column(product, QStringLiteral("Product_BarCode")).toString().isEmpty());
        // The description is the category's title, two blanks and the product's title, for example
        // "ΣΚΕΛΕΤΟΙ  RB3025/001/58". Both blanks are part of the expected value.
        QCOMPARE(f.column(product, QStringLiteral("product_typos")).toString(),
                 f.value(QStringLiteral("SELECT productcategory_title FROM ProductsCategories WHERE productcategory_id = :c"), {{QStringLiteral("c"), category}}).toString()
                     + QStringLiteral("  ") + f.column(product, QStringLiteral("product_title")).toString());
        // Each pair is cut at its first equals sign and everything after it is the value, so a
        // value may hold slashes, commas or a further equals sign but no semicolon.
        for (const QString &pair : expected.split(u';')) {
            const QString key = pair.section(u'=', 0, 0), want = pair.section(u'=', 1);
            // Counts the products added since before, not all that exist. A count of 1 after two
            // lines therefore means that the second line found the product made by the first.
            if (key == QLatin1String("count")) {
                QCOMPARE(f.products() - before, want.toInt());
                continue;
            }
            if (key == QLatin1String("material")) {
                // The product stores only the id of its material, in a table that depends on the
                // category, so the title is fetched through that id and compared with the text the
                // line carried.
                const QString sql = category == 4 ? QStringLiteral("SELECT Hliou_Aylh_Title FROM ProductsHliou_Aylh WHERE Hliou_Aylh_id = :id")
                                                  : QStringLiteral("SELECT Skeletoi_Aylh_title FROM ProductsSkeletoi_Aylh WHERE Skeletoi_Aylh_id = :id");
                const QString column = category == 4 ? QStringLiteral("product_hliou_aYlh_id") : QStringLiteral("product_skeletoi_aylh_id");
                QCOMPARE(f.value(sql, {{QStringLiteral("id"), f.column(product, column)}}).toString(), want);
                continue;
            }
            const QString column = columnOf(key, category);
            QVERIFY2(!column.isEmpty(), qPrintable(key));
            const QVariant got = f.column(product, column);
            QVERIFY2(sameValue(got, want), qPrintable(QStringLiteral("%1: %2, expected %3").arg(key, got.toString(), want)));
        }
    }

    // A new product's markups: a frame the type's frame markups; a sunglass what its member
    // says (S sunglass, V frame, – none), and its prices raised by them, rounded to units.
    void newProductMarkups_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("mw");
        QTest::addColumn<QString>("mr");
        QTest::addColumn<QString>("w");
        QTest::addColumn<QString>("r");
        // Markups: sunglass 10 / 20, frame 30 / 50 (wholesale / retail); line prices 100 and 200.
        const QString sun7 = tabs({"ΗΛΙΟΥ", "5201", "AM", "M1", "C1", "50", "100", "200"});
        // The frame markups apply: 100 raised by 30 percent is 130 and 200 raised by 50 percent is
        // 300. The next row takes the sunglass pair instead, giving 110 and 240.
        QTest::newRow("frame") << 7 << tabs({"ΟΡΑΣΕΩΣ", "5201", "AM", "M1", "C1", "50", "100", "200"}) << "30" << "50" << "130" << "300";
        QTest::newRow("sunglass S") << 7 << sun7 << "10" << "20" << "110" << "240";
        // The product is a sunglass, yet its member asks for the frame markups, so the result
        // equals the frame row. In the kind 20 row below no markup is taken and the prices stay at
        // 100 and 200.
        QTest::newRow("sunglass V") << 12 << tabs({"AM", "M1", "C1", "50", "5201", "ΗΛΙΟΥ", "100", "200"}) << "30" << "50" << "130" << "300";
        QTest::newRow("sunglass none") << 20 << tabs({"ΗΛΙΟΥ", "AM", "M1", "C1", "100", "200"}) << "" << "" << "100" << "200";
        // The one price 123.45 is raised twice: by 30 percent it is 160.485, stored as 160, and by
        // 50 percent 185.175, stored as 185. Line prices with decimals are needed to see the
        // rounding to whole units.
        QTest::newRow("kind 1 rounds 123.45") << 1
                                              << fixedLine({{2, "AM"}, {4, "RB3025"}, {20, "8053672000001"}, {46, "VISTA"}, {84, "00012345"}})
                                              << "30" << "50" << "160" << "185";
    }
    void newProductMarkups()
    {
        QFETCH(int, kind);
        QFETCH(QString, line);
        QFETCH(QString, mw);
        QFETCH(QString, mr);
        QFETCH(QString, w);
        QFETCH(QString, r);
        // The four numbers are sunglass wholesale and retail, then frame wholesale and retail. All
        // four differ, so a markup taken from the wrong pair or the wrong side shows up in the
        // result.
        f.type(kind, QStringLiteral("AM"), {10, 20, 30, 50});
        QCOMPARE(f.line(kind, line), 1);
        const qint64 p = f.lastProduct();
        const QVariant gotMw = f.column(p, QStringLiteral("product_markupXodrikhs")), gotMr = f.column(p, QStringLiteral("product_markupLianikhs"));
        // No markup may be stored as null or as 0, and both are accepted. sameValue would not do
        // here, because against an empty expectation it compares text and a stored 0 would fail.
        if (mw.isEmpty()) {
            QVERIFY(gotMw.isNull() || Money::fromVariant(gotMw).isZero());
            QVERIFY(gotMr.isNull() || Money::fromVariant(gotMr).isZero());
        } else {
            QVERIFY(sameValue(gotMw, mw));
            QVERIFY(sameValue(gotMr, mr));
        }
        QVERIFY2(sameValue(f.column(p, QStringLiteral("product_priceXodrikhs")), w), qPrintable(f.column(p, QStringLiteral("product_priceXodrikhs")).toString()));
        QVERIFY2(sameValue(f.column(p, QStringLiteral("product_priceLianikhs")), r), qPrintable(f.column(p, QStringLiteral("product_priceLianikhs")).toString()));
    }

    // A found product: @Type 1, 2 and null × locked or not × wholesale equal or not.
    void foundProductUpdates_data()
    {
        // The type is held as a QVariant so that a null can be passed on to the import as it is.
        // The three loops give 3 × 2 × 2 = 12 rows, each named after its combination.
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("sameWholesale");
        for (const QVariant &t : {QVariant(1), QVariant(2), QVariant()})
            for (bool locked : {false, true})
                for (bool same : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("type %1 %2 %3")
                                                 .arg(t.isNull() ? QStringLiteral("null") : t.toString(), locked ? QStringLiteral("locked") : QStringLiteral("open"),
                                                      same ? QStringLiteral("same wholesale") : QStringLiteral("new wholesale"))))
                        << t << locked << same;
    }
    // Imports a line to create the product, overwrites its stored state, and sends the same line
    // again under the row's type and lock. What changed is then read from the columns.
    void foundProductUpdates()
    {
        QFETCH(QVariant, type);
        QFETCH(bool, locked);
        QFETCH(bool, sameWholesale);
        f.type(3, QStringLiteral("SAF"), {10, 20, 30, 50});
        // Only the barcode varies, so a second product made from this line later matches the first
        // in every other field.
        auto line = [](const char *barcode) {
            return fixedLine({{10, "SAF"}, {20, "807"}, {24, "52"}, {29, barcode}, {42, "V"}, {44, "80,00"}, {56, "160,00"}, {68, "CARRERA1"}});
        };
        QCOMPARE(f.line(3, line("716736012345")), 1);
        const qint64 p = f.lastProduct();
        // The stored state before the line: wholesale 80 (the line's) or 70, retail 100, markups 1 / 2, an old change date.
        const QString old = f.db().engine() == Engine::SQLite ? QStringLiteral("'2020-01-01 10:00:00'") : QStringLiteral("TIMESTAMP '2020-01-01 10:00:00'");
        // The stored values are chosen to differ from what the update could write: retail 100
        // against the line's 160, markups 1 and 2 against the type's 30 and 50. A value that was
        // left alone can thus be told from one written again. Wholesale alone may equal the line's
        // 80, as the row decides.
        f.db().exec(QStringLiteral("UPDATE Products SET product_priceXodrikhs = :w, product_priceLianikhs = 100, product_markupXodrikhs = 1,"
                                   " product_markupLianikhs = 2, product_locked = :l, product_dateofchange = %1 WHERE product_id = :id")
                        .arg(old),
                    {{QStringLiteral("w"), sameWholesale ? 80 : 70}, {QStringLiteral("l"), locked ? 1 : 0}, {QStringLiteral("id"), p}});
        const int before = f.products();
        // A found product answers 1 even when it is locked or the type is null, so the return
        // value does not tell whether anything was updated.
        QCOMPARE(f.line(3, line("716736012345"), type), 1);
        QCOMPARE(f.products(), before);
        auto money = [&](const char *c) { return Money::fromVariant(f.column(p, QString::fromLatin1(c))); };
        // The engines may hand the date back in different forms. When the value does not convert
        // to a date and time, its first ten characters are read as yyyy-MM-dd.
        const QDate changed = f.column(p, QStringLiteral("product_dateofchange")).toDateTime().date().isValid()
            ? f.column(p, QStringLiteral("product_dateofchange")).toDateTime().date()
            : QDate::fromString(f.column(p, QStringLiteral("product_dateofchange")).toString().left(10), Qt::ISODate);
        // A lock or a null type keeps prices and markup as stored. The date check at the end does
        // not look at the type, though: with a null type, an open product and wholesale 70 against
        // 80, the prices stay but the change date still moves to today.
        if (locked || type.isNull()) {
            QCOMPARE(money("product_priceXodrikhs"), Money::fromRaw((sameWholesale ? 80 : 70) * Money::Scale));
            QCOMPARE(money("product_priceLianikhs"), Money::fromRaw(100 * Money::Scale));
            QCOMPARE(money("product_markupXodrikhs"), Money::fromRaw(1 * Money::Scale));
        } else if (type.toInt() == 2) {
            // Type 2 touches the wholesale side only: the price becomes the line's 80 and its
            // markup the type's 30, while retail keeps 100 and 2. The price is stored as 80
            // itself, not raised by the markup.
            QCOMPARE(money("product_priceXodrikhs"), Money::fromRaw(80 * Money::Scale));
            QCOMPARE(money("product_priceLianikhs"), Money::fromRaw(100 * Money::Scale));
            QCOMPARE(money("product_markupXodrikhs"), Money::fromRaw(30 * Money::Scale));
            QCOMPARE(money("product_markupLianikhs"), Money::fromRaw(2 * Money::Scale));
        } else {
            // The line's prices and the type's frame markups, then the one price routine, as on a twin product.
            QCOMPARE(money("product_markupXodrikhs"), Money::fromRaw(30 * Money::Scale));
            QCOMPARE(money("product_markupLianikhs"), Money::fromRaw(50 * Money::Scale));
            // Another barcode makes this a new product, the twin. It is then given the line's
            // prices and the type's frame markups by hand, so that running the price routine on it
            // shows what the import should have reached for the found product.
            QCOMPARE(f.line(3, line("716736099999")), 1);
            const qint64 twin = f.lastProduct();
            f.db().exec(QStringLiteral("UPDATE Products SET product_priceXodrikhs = 80, product_priceLianikhs = 160, product_markupXodrikhs = 30,"
                                       " product_markupLianikhs = 50 WHERE product_id = :id"),
                        {{QStringLiteral("id"), twin}});
            // No new price or markup is passed, so the routine works from the values just stored
            // on the twin. Its Type argument belongs to the routine and is not the import type
            // being tested, which is 1 in this branch.
            QCOMPARE(proc::SetProductPricesAdvanced(f.db(), {.User_id = f.a.user, .Product_id = twin, .newMarkupLianikhs = {}, .newMarkupXodrikhs = {},
                                                             .newPriceLianikhs = {}, .newPriceXodrikhs = {}, .newPlusPriceLianikhs = {},
                                                             .newPlusPriceXodrikhs = {}, .StartPrice = 0, .EndPrice = 0, .Percentage = {}, .Type = 2,
                                                             .RoundTo = 0, .ToDo = 0})
                         .returnValue,
                     1);
            QCOMPARE(money("product_priceXodrikhs"), Money::fromVariant(f.column(twin, QStringLiteral("product_priceXodrikhs"))));
            QCOMPARE(money("product_priceLianikhs"), Money::fromVariant(f.column(twin, QStringLiteral("product_priceLianikhs"))));
            // A fixed figure beside the comparison with the twin: 160 raised by 50 percent is 240.
            // Without it, a price routine that did nothing on either product could still leave the
            // two equal.
            QCOMPARE(money("product_priceLianikhs"), Money::fromRaw(240 * Money::Scale));
        }
        // The change date moves to today only on an open product whose wholesale price differs.
        QCOMPARE(changed, !locked && !sameWholesale ? QDate::currentDate() : QDate(2020, 1, 1));
    }

    // Bad input: each line refused with its reason, nothing written, no number taken.
    void badLines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("reason");
        // Five fields where this layout has eight, so the search for the next TAB fails before any
        // price is read.
        QTest::newRow("too few TABs") << 7 << tabs({"ΗΛΙΟΥ", "5201", "AM", "M1", "C1"}) << "στηλοθέτης";
        // The refusal has to quote the field as it was written, between « and », so that the user
        // can find it in the file. The lens row at the end asks the same for «-1,x».
        QTest::newRow("price 12,3x") << 7 << tabs({"ΗΛΙΟΥ", "5201", "AM", "M1", "C1", "50", "12,3x", "20"}) << "«12,3x»";
        QTest::newRow("unknown type shortcut") << 7 << tabs({"ΗΛΙΟΥ", "5201", "ZZ", "M1", "C1", "50", "10", "20"}) << "συντόμευση";
        QTest::newRow("manufacturer only in company B") << 43 << tabs({"AM", "ΟΡΑΣΕΩΣ", "4300", "V1", "C1", "50", "10", "20"}) << "VISTA";
        QTest::newRow("neither sun nor frame") << 7 << tabs({"ΘΗΚΕΣ", "5201", "AM", "M1", "C1", "50", "10", "20"}) << "ΘΗΚΕΣ";
        // After each field only the next 500 characters are kept: a model of 600 loses its TAB.
        QTest::newRow("field past the 500-character window") << 23 << QStringLiteral("AM\tΗΛΙΟΥ\t") + QString(600, u'X') + QStringLiteral("\t9,00")
                                                             << "στηλοθέτης";
        QTest::newRow("lens value not a number") << 83 << tabs({"x", "AM", "-1,x", "0", "0", "8,4", "14,0", "0"}) + u'\t' << "«-1,x»";
    }
    void badLines()
    {
        QFETCH(int, kind);
        QFETCH(QString, line);
        QFETCH(QString, reason);
        // The kind 43 row needs its manufacturer to be present in company B and absent from
        // company A. The other rows get a valid type AM first, so that the refusal comes from the
        // bad field and not from a missing type.
        if (kind == 43)
            f.manufacturer(f.b.company, QStringLiteral("VISTA"));
        else
            f.type(kind, QStringLiteral("AM"));
        const int before = f.products();
        // The last numbers used are noted before the line and compared after it. A line refused
        // after a number had been drawn would leave a gap in the codes or barcodes even with no
        // product written.
        const qint64 codes = f.lastUsed(f.codeNumbering), barcodes = f.lastUsed(f.barcodeNumbering);
        QString why;
        QCOMPARE(f.line(kind, line, 1, &why), -1);
        QVERIFY2(why.contains(reason), qPrintable(why));
        QCOMPARE(f.products(), before);
        QCOMPARE(f.lastUsed(f.codeNumbering), codes);
        QCOMPARE(f.lastUsed(f.barcodeNumbering), barcodes);
    }

    // A second run of a file creates nothing; an empty supplier barcode never matches a
    // product whose barcode is empty too; company B's product of the same barcode is untouched.
    void repeatsAndCompanies()
    {
        f.type(3, QStringLiteral("SAF"));
        f.type(7, QStringLiteral("AM"));
        f.type(84, QStringLiteral("CV"));
        // The entries pair up with kinds below by index. Each kind needs its own type, entered
        // above, before its line can be accepted.
        const QStringList file{
            fixedLine({{10, "SAF"}, {20, "807"}, {24, "52"}, {29, "716736012345"}, {42, "V"}, {44, "80,00"}, {56, "160,00"}, {68, "CARRERA1"}}),
            tabs({"ΗΛΙΟΥ", "5201", "AM", "M1", "C1", "50", "70,00", "140,00"}),
            tabs({"x", "CV", "+1,50", "-0,75", "180", "8,6", "14,2", "HIGH"})};
        const QList<int> kinds{3, 7, 84};
        // The second pass sends the same three lines again. Each must still return 1, and the
        // count of 3 afterwards shows that they found their products and did not add new ones.
        for (int run = 0; run < 2; ++run)
            for (int i = 0; i < file.size(); ++i)
                QCOMPARE(f.line(kinds.at(i), file.at(i)), 1);
        QCOMPARE(f.products(), 3);

        // A product with an empty supplier barcode of the same category and type.
        const qint64 blank = f.lastProduct() - 2;
        // blank is the kind 3 product: the first pass made the three products in file order and
        // the ids follow one another, so it lies two below the last.
        f.db().exec(QStringLiteral("UPDATE Products SET Product_SupplierBarCode = '' WHERE product_id = :id"), {{QStringLiteral("id"), blank}});
        // Read after the UPDATE above, so that any later difference can come only from the import.
        // An unchanged row version shows that the row was not written at all, which comparing
        // prices alone would not.
        const QVariant version = f.column(blank, QStringLiteral("product_RowVersion"));
        QString why;
        // Position 29, the barcode, is left out and the prices are new, so a match on two empty
        // barcodes would show as a changed row. The line has to be refused for its missing barcode
        // instead.
        QCOMPARE(f.line(3, fixedLine({{10, "SAF"}, {20, "807"}, {24, "52"}, {42, "V"}, {44, "99,00"}, {56, "199,00"}, {68, "CARRERA1"}}), 1, &why), -1);
        QVERIFY(why.contains(QStringLiteral("barcode")));
        QCOMPARE(f.column(blank, QStringLiteral("product_RowVersion")), version);
        QCOMPARE(f.products(), 3);

        // Company B's product with the barcode company A's line names.
        const qint64 theirs = f.id(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_measures_id,"
                                                  " product_productcategory_id, Product_SupplierBarCode, product_priceXodrikhs, product_RowVersion)"
                                                  " VALUES (:c, 'B1', 'Β', 1, 5, '716736055555', 11, 1) RETURNING product_id"),
                                   {{QStringLiteral("c"), f.b.company}});
        // The barcode exists only in company B. The search must stay within company A, so a fourth
        // product is created there, and company B's row keeps version 1 and price 11.
        QCOMPARE(f.line(3, fixedLine({{10, "SAF"}, {20, "807"}, {24, "52"}, {29, "716736055555"}, {42, "V"}, {44, "80,00"}, {56, "160,00"}, {68, "C2"}})), 1);
        QCOMPARE(f.products(), 4);
        QCOMPARE(f.column(theirs, QStringLiteral("product_RowVersion")).toInt(), 1);
        QCOMPARE(Money::fromVariant(f.column(theirs, QStringLiteral("product_priceXodrikhs"))), Money::fromRaw(11 * Money::Scale));
        QCOMPARE(f.products(f.b.company), 1);

        // A found locked kind 1 frame still loses the leading "0" of its stored supplier barcode.
        f.type(1, QStringLiteral("RB"));
        const QString k1 = fixedLine({{2, "RB"}, {4, "RB3025"}, {20, "8053672000001"}, {46, "VISTA"}, {84, "00012345"}});
        QCOMPARE(f.line(1, k1), 1);
        const qint64 rb = f.lastProduct();
        // Puts the stored barcode back into its form with a leading zero, locks the product, and
        // sets a price the line does not carry, so the next call shows which of these it may still
        // change.
        f.db().exec(QStringLiteral("UPDATE Products SET Product_SupplierBarCode = '08053672000001', product_locked = 1, product_priceXodrikhs = 5 WHERE product_id = :id"),
                    {{QStringLiteral("id"), rb}});
        QCOMPARE(f.line(1, k1), 1);
        // Compared as text on purpose: as numbers, the barcode with and without its leading zero
        // would be equal. The price check after it shows that the lock still holds for everything
        // but this correction.
        QCOMPARE(f.column(rb, QStringLiteral("Product_SupplierBarCode")).toString(), QStringLiteral("8053672000001"));
        QCOMPARE(Money::fromVariant(f.column(rb, QStringLiteral("product_priceXodrikhs"))), Money::fromRaw(5 * Money::Scale));
        QCOMPARE(f.products(), 5);
    }

    // Another company's user cannot import into company A, nor reach its rows.
    void anotherCompanysCall()
    {
        f.type(7, QStringLiteral("AM"));
        bool refused = false;
        try {
            // Calls the procedure directly because the user and the company must come from
            // different fixtures, which f.line does not mix in the calls here. The line itself is
            // valid, so only the pairing can cause the refusal.
            f.db().call(QStringLiteral("AMVIS_ImportProducts"), {{QStringLiteral("@User_id"), f.b.user},
                                                                 {QStringLiteral("@Company_id"), f.a.company},
                                                                 {QStringLiteral("@Line"), tabs({"ΗΛΙΟΥ", "5201", "AM", "M1", "C1", "50", "70", "140"})},
                                                                 {QStringLiteral("@Type"), 1}});
        } catch (const DbError &) {
            // A user of another company is turned away with a DbError, while a bad line returns -1
            // with a reason; the two must not be confused when handling results.
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(f.products(), 0);
        // Company B's own user: its company lacks the manufacturer.
        QString why;
        // User and company now belong together, so the call goes through to the line and ends as
        // an ordinary refusal naming the manufacturer company B lacks.
        QCOMPARE(f.line(7, tabs({"ΗΛΙΟΥ", "5201", "AM", "M1", "C1", "50", "70", "140"}), 1, &why, nullptr, &f.b), -1);
        QVERIFY(why.contains(QStringLiteral("AMVIS")));
        QCOMPARE(f.products(f.b.company), 0);
    }

    // Two connections importing new products at once: distinct, gap-free codes and barcodes,
    // some lines refused on purpose (they take no number).
    void numberingUnderLoad()
    {
        f.type(7, QStringLiteral("AM"));
        constexpr int perWorker = 25;
        // The workers only count, and the test macros run after both threads have joined. The
        // counters are atomic because both threads add to them.
        std::atomic<int> errors{0};
        std::mutex mutex;
        QString firstError;
        std::atomic<int> taken{0};
        auto worker = [&](int w) {
            try {
                // Each worker opens its connection inside its own thread, since Qt allows a
                // database connection to be used only in the thread that created it. Two
                // connections are also what makes the numbering compete.
                auto db = f.tdb->connect();
                for (int i = 0; i < perWorker; ++i) {
                    // True for i = 4, 9, 14, 19 and 24, so each worker sends 5 refused and 20
                    // accepted lines, and a clean run ends with 40 products.
                    const bool bad = i % 5 == 4;
                    // The model is replaced by one made from worker and index, such as M1-7. Every
                    // line shares barcode 5201, so the model is what makes each a new product. The
                    // TABs in the search text keep the replacement off the AM field.
                    const QString line = tabs({"ΗΛΙΟΥ", "5201", bad ? "ZZ" : "AM", "M", "C", "50", "70", "140"})
                                             .replace(QStringLiteral("\tM\t"), QStringLiteral("\tM%1-%2\t").arg(w).arg(i));
                    const int r = f.line(7, line, 1, nullptr, db.get());
                    if (r != (bad ? -1 : 1))
                        ++errors;
                    else if (!bad)
                        ++taken;
                }
            } catch (const DbError &e) {
                // An exception leaving a std::thread would end the whole program, so it is caught
                // and counted, and this worker stops. The mutex guards the message, a QString that
                // both threads may write.
                ++errors;
                std::lock_guard lock(mutex);
                firstError = e.message();
            }
        };
        // Both threads must be joined before the counters, the message and the product count are
        // read, as these are final only then.
        std::thread one(worker, 0), two(worker, 1);
        one.join();
        two.join();
        QVERIFY2(errors == 0, qPrintable(firstError));
        QCOMPARE(f.products(), taken.load());
        // As many distinct numbers as products, the smallest 1 and the largest equal to the count,
        // together leave no room for a gap or a repeat: 40 products must hold exactly 1 to 40.
        for (const char *column : {"product_code", "Product_BarCode"}) {
            QSet<int> numbers;
            // A column name cannot be bound as a parameter, so it is put into the text from the
            // fixed pair above, while the company is bound. Only the last six characters of each
            // value are read as its number.
            QSqlQuery &q = f.db().exec(QStringLiteral("SELECT %1 FROM Products WHERE product_company_id = :c").arg(QLatin1String(column)),
                                      {{QStringLiteral("c"), f.a.company}});
            while (q.next())
                numbers.insert(q.value(0).toString().right(6).toInt());
            QCOMPARE(numbers.size(), taken.load());
            QCOMPARE(*std::min_element(numbers.begin(), numbers.end()), 1);
            QCOMPARE(*std::max_element(numbers.begin(), numbers.end()), taken.load());
        }
    }
};

// The moc output is included after this line because the class with Q_OBJECT is defined in this
// source file and not in a header.
KOVIRA_DB_TEST_MAIN(TestCatalogueLines)
#include "tdb_catalogue_lines.moc"
