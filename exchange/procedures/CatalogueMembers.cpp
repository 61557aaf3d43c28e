// The supplier kinds of the catalogue line procedures, one descriptor each: the layout of a
// line, the category values, the key of an existing product, the markups of a new sunglass
// and the member's own rules. Field names and marks are those of cutLine (CatalogueLines.h).
#include "exchange/procedures/CatalogueLines.h"

namespace kovira::exchange::catalogue {

namespace {

// The texts here hold Greek letters in UTF-8, so they are read with fromUtf8; read as Latin-1 they
// would not equal the Greek category words of a line.
QString u(const char *text) { return QString::fromUtf8(text); }
// Each text goes through u() and keeps its place, so the category values below can be written as
// plain literals.
QStringList list(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << u(t);
    return out;
}

// Model, colour and size from one field cut by a delimiter (missing pieces empty).
void byDelimiter(LineFields &f, const QString &d, int model, int colour, int size)
{
    const QString a = f.value(QStringLiteral("a"));
    f.set(QStringLiteral("model"), piece(a, d, model));
    // Position 0 means that the field holds no colour. The colour is then overwritten with an
    // empty text, even if the layout had cut one.
    f.set(QStringLiteral("colour"), colour ? piece(a, d, colour) : QString());
    // Unlike the colour, a size position of 0 leaves the field alone, so a size with its own place
    // in the layout survives (kind 46).
    if (size)
        f.set(QStringLiteral("size"), piece(a, d, size));
}
// The field less everything up to its first blank.
QString afterBlank(const QString &t)
{
    // Only the first blank counts: "AB 12 C" gives "12 C", and a text without a blank comes back
    // whole. A second word is dropped by calling this again on the result, as kind 11 does.
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    return blank < 0 ? t : t.mid(blank + 1);
}
// Kind 31's field 4: model = piece 1, colour = piece 2 "." piece 3, size "0".
void dotted(LineFields &f)
{
    const QString a = f.value(QStringLiteral("a"));
    // With "0900.009.000" the model is "0900" and the colour "009.000": the dot between pieces 2
    // and 3 is put back, since the cut removes it.
    f.set(QStringLiteral("model"), piece(a, QStringLiteral("."), 1));
    f.set(QStringLiteral("colour"), piece(a, QStringLiteral("."), 2) + u'.' + piece(a, QStringLiteral("."), 3));
    f.set(QStringLiteral("size"), QStringLiteral("0"));
}

// Appends the frame kinds first, then the lens kinds, then the kinds that have no layout. The list
// is not sorted by kind: 85 is a frame kind and stands before 80, so an entry has to be found by
// its kind and not by its position.
QList<Member> build()
{
    // Built while the procedures register, so nothing here may rely on another file's statics.
    const QStringList helios = list({"ΗΛΙΟΥ"}), oraseos = list({"ΟΡΑΣΕΩΣ"});
    const QStringList sole = list({"SOLE"}), vista = list({"VISTA"});
    QList<Member> m;
    // Fills one frame or sunglass member and appends it. The trailing parameters are the rarer
    // rules; a kind that needs a later one must write the earlier ones out, which is why 0 and {}
    // appear in some calls.
    auto frame = [&m](int kind, const char *procedure, const char *manufacturer, const char *layout, QStringList sun, QStringList frames, Key key,
                      SunMarkups markups, unsigned hooks = 0, std::function<void(LineFields &)> shape = {}, Match match = Match::Equals) {
        Member x;
        x.kind = kind, x.procedure = procedure, x.manufacturer = manufacturer, x.layout = layout, x.sun = std::move(sun), x.frame = std::move(frames);
        x.key = key, x.sunMarkups = markups, x.hooks = hooks, x.shape = std::move(shape), x.match = match;
        m << x;
        // The pointer lets a caller set a field that has no parameter here, as kind 1 does with
        // skipCategories. It holds only until the next append, which may move the list's storage,
        // so it must be used at once and not kept.
        return &m.last();
    };
    using K = Key;
    using S = SunMarkups;
    const char *mcsTab = "tab:type,category:s,model:s,colour:s,size:s,wholesale:s,*retail";

    frame(1, "LUXOTTICA_ImportProducts", "LUXOTTICA",
          "fixed:type@2-3:s,model@4-9:s,size@10-13:s,colour@14-19:s,barcode@20-36:s,category@46-52:s,price@84-91:sp-2", list({"SOLE", "GOGGLE"}),
          vista, K::ZeroBarcode, S::Sole, DropZeroOnFound, [](LineFields &f) {
              // One leading zero at most is taken off the barcode: "0012" becomes "012", and a
              // barcode without a zero in front stays as cut.
              if (f.value(QStringLiteral("barcode")).startsWith(u'0'))
                  f.set(QStringLiteral("barcode"), f.value(QStringLiteral("barcode")).mid(1));
          })->skipCategories = list({"CLIP"});
    // The manufacturer text is that of kind 1, but the layouts are not interchangeable: here the
    // barcode starts at column 21 instead of 20, and there are two price fields instead of one.
    frame(2, "LUXOTTICAITALY_ImportProducts", "LUXOTTICA",
          "fixed:type@2-3:s,model@4-9:s,size@10-13:s,colour@14-19:s,barcode@21-37:s,category@46-52:s,wholesale@84-91:s0p7,retail@92-99:s0p7", sole,
          vista, K::CtModelColourSize, S::Sole);
    frame(3, "SAFILO_ImportProducts", "SAFILO",
          "fixed:type@10-12,colour@20-22:s,size@24-27:s,barcode@29-40:s,category@42:s,wholesale@44-54:s0,retail@56-66:s0,model@68-87:s", list({"S"}),
          list({"V"}), K::CtBarcode, S::Vista);
    frame(4, "SAFILOITALY_ImportProducts", "SAFILO",
          "fixed:a@7-9,b@49-51:s,barcode@20-32:s,model@33-48:s,size@68-74:s,category@75,type@78-80,wholesale@84-91:p7,retail@92-99:p7", list({"2"}),
          list({"1"}), K::BarcodeAlone, S::Vista, SkipBlankModel | SkipOtherCategory | SunUsesFrameMarkups | RewriteAfterPrice, [](LineFields &f) {
              // An empty second part adds no dash: "807" alone stays "807", while "807" with "HA"
              // gives "807-HA".
              const QString b = f.value(QStringLiteral("b"));
              f.set(QStringLiteral("colour"), f.value(QStringLiteral("a")) + (b.isEmpty() ? QString() : QStringLiteral("-") + b));
              // The inner call runs first, so position 6 is counted in the text that already
              // carries the dash of position 3. Swapping the two calls could move the dashes.
              f.set(QStringLiteral("size"), putAt(putAt(f.value(QStringLiteral("size")), u'-', 3), u'-', 6));
          });
    frame(7, "AMVIS_ImportProducts", "AMVIS", "tab:category,barcode,type:r,model,colour,size,wholesale,*retail", helios, oraseos, K::CtModelColourSize,
          S::Sole, SunBarcodeOnUpdate);
    frame(9, "DERIGO_ImportProducts", "DERIGO", "tab:a,b,barcode,type,wholesale,*retail", list({"S"}), list({"V"}), K::CtBarcode, S::None,
          RewriteOnPriceUpdate, [](LineFields &f) {
              // Both packed fields are taken apart by position. With a = "SVX01" the category is
              // "S" and the model "VX01"; with b = "541AB" the size is "54" and the colour "1AB".
              // The layout names no category, so the S and V of this kind can be compared only
              // after this step.
              const QString a = f.value(QStringLiteral("a")), b = f.value(QStringLiteral("b"));
              f.set(QStringLiteral("category"), a.left(1));
              f.set(QStringLiteral("model"), a.mid(1));
              f.set(QStringLiteral("size"), b.left(2));
              f.set(QStringLiteral("colour"), b.mid(2));
          });
    // The shape drops the first two words of the model by calling afterBlank twice: "NEW FRAME
    // 1234" becomes "1234". With a single blank only one word goes, and without blanks the model
    // stays whole.
    frame(11, "BARNITH_ImportProducts", "BARNITH", "tab:barcode,-,category,type,model,-,colour,size,wholesale:0,*retail:0",
          list({"Γ.ΗΛΙΟΥ", "GOGGLES", "SUN READING", "SUNGLASSES"}),
          list({"Γ.ΟΡΑΣΕΩΣ", "CLIPON", "SPORT PROTECTIVE", "FRAMES", "SCREEN", "SAFETY PRODUCTS", "ΗΜΙΣΕΛΙΝΑ", "READING"}), K::CtBarcode, S::None,
          RewriteOnPriceUpdate, [](LineFields &f) { f.set(QStringLiteral("model"), afterBlank(afterBlank(f.value(QStringLiteral("model"))))); });
    frame(12, "UNIONHELLAS_ImportProducts", "UNION", "tab:type,model:s,colour:s,size:s,barcode:s,category:s,wholesale,*retail", helios, oraseos,
          K::CtModelColourSize, S::Vista, SunBarcodeOnUpdate);
    frame(13, "MARCOLIN_ImportProducts", "MARCOLIN",
          "fixed:type@1-2:s,model@3-7:s,barcode@20-32:s,colour@53-67:s,size@68-74:s,category@75:s,wholesale@84-91:s0p7,retail@92-99:s0p7", list({"S"}),
          list({"V"}), K::CtBarcode, S::Sole);
    frame(14, "PRIMEOPTICS_ImportProducts", "PRIME OPTICS", "tab:a,category,barcode,*price:€0", helios, oraseos, K::CtBarcode, S::Sole, 0,
          [](LineFields &f) {
              // Type, model and colour sit at fixed places of one field. The dashes are removed
              // after each cut and not before, because removing them first would shift the places
              // that follow.
              const QString a = f.value(QStringLiteral("a"));
              f.set(QStringLiteral("type"), a.left(2));
              f.set(QStringLiteral("model"), fixed(a, 7, 12).remove(u'-'));
              f.set(QStringLiteral("colour"), fixed(a, 14, 19).remove(u'-'));
          },
          Match::Contains);
    frame(15, "NEAOPTIKIHELLAS_ImportProducts", "ΝΕΑ ΟΠΤΙΚΗ", "tab:type,category:s,model:s,colour:s,size:s,barcode:s,wholesale:s,*retail:s", helios,
          oraseos, K::CtModelColour, S::Vista, SunBarcodeOnUpdate);
    frame(18, "QUENDAL_ImportProducts", "QUENDAL", "tab:barcode,model,type:t,category,wholesale:€0,*retail:€w", helios, oraseos, K::CtBarcode, S::Sole);
    // The category values are only the first two letters of ΗΛΙΟΥ and ΟΡΑΣΕΩΣ, so this kind needs
    // Match::Begins; the default, Equals, does not suit a shortened value. Kind 28 uses the same
    // pair in the same way.
    frame(19, "ORATRON_ImportProducts", "ORATRON", "tab:type,category:s,model:s,colour:s,size:s,price:s0", list({"ΗΛ"}), list({"ΟΡ"}),
          K::CtModelColourSize, S::Sole, 0, {}, Match::Begins);
    frame(20, "EXARCO_ImportProducts", "EXARCO", "tab:category,type,model,colour,wholesale,*retail", helios, oraseos, K::CtModelColour, S::None);
    // The line has no type field of its own: the type is the first two characters of field a, or
    // the whole of it when it is shorter.
    frame(21, "OSTREVINHELLAS_ImportProducts", "OSTREVIN", "tab:a,category:s,model:s,colour:s,size:s,wholesale:€,*retail:€", helios, oraseos,
          K::CtModelColourSize, S::Vista, SkipOtherCategory, [](LineFields &f) { f.set(QStringLiteral("type"), f.value(QStringLiteral("a")).left(2)); });
    frame(22, "MIRDELLHELLAS_ImportProducts", "MIRDELL", "tab:barcode:s,type:t,category:s,model:s,colour:s,size:s,wholesale:€,*retail:€", helios,
          oraseos, K::CtBarcode, S::Vista, SunBarcodeOnUpdate);
    frame(23, "DELTAVISIONHELLAS_ImportProducts", "DELTA VISION", "tab:type:t,category:s,model:s,*price:€", helios, oraseos, K::CtModelColourSize,
          S::Vista);
    frame(24, "FENWOLDHELLAS_ImportProducts", "FENWOLD", "tab:type,category:s,model:s,colour:s,wholesale:s,*retail:s", helios, oraseos,
          K::CtModelColour, S::Vista);
    frame(25, "OPTITECHELLAS_ImportProducts", "OPTITEC", "tab:-,barcode:s,wholesale:s,*retail:s", list({"A2"}), list({"A1"}), K::CtModelColourSize,
          S::Vista, SunBarcodeOnUpdate, [](LineFields &f) {
              // The tab fields give only the barcode and the prices; the rest is read from the
              // whole line. "A2XY-M100(C3)54" gives category "A2", type "XY", model "M100", colour
              // "C3" and size "54".
              const QString line = f.value(QStringLiteral("line"));
              f.set(QStringLiteral("category"), fixed(line, 1, 2));
              f.set(QStringLiteral("type"), fixed(line, 3, 4));
              // These are the first dash and the first parentheses of the whole line, so an
              // earlier one in another field would move the cuts below.
              const qsizetype dash = line.indexOf(u'-'), open = line.indexOf(u'('), close = line.indexOf(u')');
              // The order of the marks is tested because mid() reads a length of -1 as the rest of
              // the text. Without the test a line lacking a parenthesis could put its whole tail
              // into the model; now it gives an empty model.
              f.set(QStringLiteral("model"), dash >= 0 && open > dash ? line.mid(dash + 1, open - dash - 1) : QString());
              f.set(QStringLiteral("colour"), open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : QString());
              // The size is the two characters right after the closing parenthesis, fewer if the
              // line ends sooner, and empty without a parenthesis.
              f.set(QStringLiteral("size"), close >= 0 ? line.mid(close + 1, 2) : QString());
          });
    frame(26, "IDEAPLUSHELLAS_ImportProducts", "IDEA PLUS", mcsTab, list({"SUNGLASSES"}), list({"FRAMES"}), K::CtModelColourSize, S::Vista);
    frame(27, "HOLBREST_ImportProducts", "HOLBREST", "tab:category:s,type,a,position,wholesale:€,*retail:€", helios, oraseos, K::CtModelColourSize0,
          S::Vista, StorePosition, [](LineFields &f) {
              // "M12/C3/54" fills model, colour and size. "M12/C3" has no third piece, so the size
              // comes out empty and is replaced with "0" below; the key of this kind is a separate
              // one, CtModelColourSize0.
              byDelimiter(f, QStringLiteral("/"), 1, 2, 3);
              if (f.value(QStringLiteral("size")).isEmpty())
                  f.set(QStringLiteral("size"), QStringLiteral("0"));
          });
    frame(28, "MAUIJIM_ImportProducts", "MAUI JIM", "tab:category,type,model:s,colour:s,barcode:s,wholesale:s0,*retail:0", list({"ΗΛ"}), list({"ΟΡ"}),
          K::BarcodeAlone, S::Sole, 0, {}, Match::Begins);
    frame(29, "STANDGEMA_ImportProducts", "STANDGEMA", "tab:category,type,model,colour,wholesale,*retail", list({"Γ.ΗΛΙΟΥ"}), list({"Γ.ΟΡΑΣΕΩΣ"}),
          K::CtModelColour, S::None);
    frame(30, "MARCHON_ImportProducts", "MARCHON", "tab:barcode,category,type,model:s,colour:s,size:s,wholesale:s0,*retail:0", list({"SUN"}),
          list({"OPHTHALMIC"}), K::BarcodeAlone, S::Sole, 0, {}, Match::Begins);
    frame(31, "ITALIAINDEPENDENT_ImportProducts", "ITALIA INDEPENDENT", "tab:category:s,barcode:s,type,a:s,wholesale:€,*retail:€", sole, vista,
          K::CtBarcode, S::Vista, 0, dotted);
    frame(32, "OPTIX_ImportProducts", "OPTIX", "tab:category:s,barcode:s,type,model:s,wholesale:€,*retail:€", sole, vista, K::CtModelColour, S::Vista,
          SunBarcodeOnUpdate, [](LineFields &f) {
              // The layout cuts neither colour nor size, so both get the fixed text "0" and are
              // the same for every line of this kind.
              f.set(QStringLiteral("colour"), QStringLiteral("0"));
              f.set(QStringLiteral("size"), QStringLiteral("0"));
          });
    // The store hooks go with layout fields: StoreBarcode2 with barcode2 and StoreMaterial with
    // material. Kind 38 has no material field and so carries only the first. Add or remove a hook
    // and its field together.
    frame(37, "ETNIABARCELONA_ImportProducts", "ETNIA BARCELONA",
          "tab:category:s,type,model,colour,size,barcode,barcode2,material,wholesale:€,*retail:€", sole, vista, K::CtBarcode, S::Vista,
          SunUsesFrameMarkups | StoreBarcode2 | StoreMaterial);
    frame(38, "oC30_ImportProducts", "30oC", "tab:category:s,type,model,colour,size,barcode,barcode2,wholesale:€,*retail:€", sole, vista, K::CtBarcode,
          S::Vista, StoreBarcode2);
    frame(39, "DELUX_ImportProducts", "DELUX", "tab:barcode:s,category,type,model,colour,size,wholesale:k,*retail:k", helios, oraseos, K::CtBarcode,
          S::Vista);
    // StorePosition needs the position field of this layout, as it does in kind 27.
    frame(41, "MYKITA_ImportProducts", "MYKITA", "tab:type:s,category,position,model,colour,wholesale:€,*retail:€", list({"SUNGLASSES"}), vista,
          K::CtModelColourTitlePosition, S::Vista, StorePosition);
    frame(43, "VISTA_ImportProducts", "VISTA", "tab:type,category,barcode,model,colour,size,wholesale,*retail", helios, oraseos, K::CtBarcode, S::None);
    frame(44, "GLOBALVISION_ImportProducts", "GLOBAL VISION", "tab:category,type,barcode,model,colour,size,*price:€", list({"Γυαλιά Ηλίου"}),
          list({"Σκελετοί Οράσεως"}), K::CtBarcode, S::None);
    // The same cut as in kind 27, but without its default: a missing third piece leaves the size
    // empty here, not "0".
    frame(45, "NATURE_ImportProducts", "NATURE", "tab:category,barcode,type,a,wholesale:€,*retail:€", list({"SUNGLASSES"}), list({"FRAMES"}),
          K::CtModelColour, S::None, 0, [](LineFields &f) { byDelimiter(f, QStringLiteral("/"), 1, 2, 3); });
    // The size has its own field in this layout, so byDelimiter gets 0 for it and cuts only model
    // and colour from a.
    frame(46, "DESIGNEYEWEAR_ImportProducts", "DESIGN EYEWEAR", "tab:type,category,a,size,barcode,wholesale:€,*retail:€", list({"SUNGLASSES"}),
          list({"FRAMES"}), K::CtBarcode, S::None, 0, [](LineFields &f) { byDelimiter(f, QStringLiteral("/"), 1, 2, 0); });
    frame(47, "WORKSHOP_ImportProducts", "WORKSHOP", "tab:barcode,type,category,a,wholesale:€,*retail:€", sole, vista, K::CtBarcode, S::None, 0,
          [](LineFields &f) {
              // Pieces 3 and 4 are joined with nothing between them: "M12 C3 54 17" gives model
              // "M12", colour "C3" and size "5417".
              const QString a = f.value(QStringLiteral("a")), b = QStringLiteral(" ");
              f.set(QStringLiteral("model"), piece(a, b, 1));
              f.set(QStringLiteral("colour"), piece(a, b, 2));
              f.set(QStringLiteral("size"), piece(a, b, 3) + piece(a, b, 4));
          });
    frame(48, "ALLFOROPTICAL_ImportProducts", "ALL FOR OPTICAL", "tab:type,category,barcode,model,colour,size,wholesale:€,*retail:€", list({"SUN"}),
          list({"FRAMES"}), K::CtBarcode, S::None);
    frame(49, "MOREL_ImportProducts", "MOREL", "tab:barcode,category,type,a,wholesale:€,*retail:€", list({"SUN"}), vista, K::CtBarcode, S::None, 0,
          [](LineFields &f) {
              // The first word is ignored and the colour comes last, unlike in kind 47: "X M12 54
              // 17 C3" gives model "M12", size "5417" and colour "C3".
              const QString a = f.value(QStringLiteral("a")), b = QStringLiteral(" ");
              f.set(QStringLiteral("model"), piece(a, b, 2));
              f.set(QStringLiteral("size"), piece(a, b, 3) + piece(a, b, 4));
              f.set(QStringLiteral("colour"), piece(a, b, 5));
          });
    frame(50, "JISCO_ImportProducts", "JISCO", "tab:category,type,model,colour,size,barcode,wholesale:€,*retail:€", list({"SUN"}), vista, K::CtBarcode,
          S::None);
    frame(51, "SPEKTRA_ImportProducts", "SPEKTRA", "tab:barcode,a,size,type,category,wholesale:€,*retail:€", list({"SUN"}), vista, K::CtBarcode, S::None,
          0, [](LineFields &f) {
              // The colour is pieces 2 and 3 without their dash: "M12-C3-A" gives model "M12" and
              // colour "C3A". The size is a field of its own and is not touched.
              const QString a = f.value(QStringLiteral("a")), d = QStringLiteral("-");
              f.set(QStringLiteral("model"), piece(a, d, 1));
              f.set(QStringLiteral("colour"), piece(a, d, 2) + piece(a, d, 3));
          });
    // Layout, key, markups and shape equal those of kind 31; only the kind, the procedure and the
    // manufacturer differ.
    frame(85, "SHOWCASE_ImportProducts", "SHOW-CASE", "tab:category:s,barcode:s,type,a:s,wholesale:€,*retail:€", sole, vista, K::CtBarcode, S::Vista, 0,
          dotted);

    // The counterpart of frame for contact lenses. It sets the lens mark and leaves the category
    // lists, the sunglass markups and the match at the defaults of Member. It returns nothing, as
    // no lens kind sets a further field.
    auto lens = [&m](int kind, const char *procedure, const char *manufacturer, const char *layout, Key key, unsigned hooks,
                     std::function<void(LineFields &)> shape = {}) {
        Member x;
        x.kind = kind, x.procedure = procedure, x.manufacturer = manufacturer, x.layout = layout, x.key = key, x.hooks = hooks;
        x.shape = std::move(shape), x.lens = true;
        m << x;
    };
    lens(80, "BAUSCHLOMB_ImportProducts", "BAUSCH + LOMB", "tab:type,-,barcode,sign,sphere:H,base:T,cylinder:HN,axis,addition", K::CtBarcode,
         LensBarcodeIsProductBarcode | LensStoreBarcode, [](LineFields &f) {
             // The sign comes in a field of its own. "-" with "2.25" gives "-2.25"; the sphere is
             // trimmed so that no blank comes between sign and number. With any other sign, or
             // none, the sphere stays as it was cut.
             if (f.value(QStringLiteral("sign")).trimmed() == QLatin1String("-"))
                 f.set(QStringLiteral("sphere"), QStringLiteral("-") + f.value(QStringLiteral("sphere")).trimmed());
         });
    lens(81, "ALCONCIBA_ImportProducts", "ALCON - CIBA", "tab:type,code,-,barcode,base,sphere,diameter,*a", K::CtBarcode,
         LensCodeFromLine | LensStoreBarcode, [](LineFields &f) {
             // The end of the line, kept together in a, is cut a second time because the cylinder
             // may be absent from it.
             TabCutter rest(f.value(QStringLiteral("a")));
             if (const std::optional<QString> cylinder = rest.next()) {
                 f.set(QStringLiteral("cylinder"), *cylinder);
                 f.set(QStringLiteral("axis"), rest.rest());
             } else {
                 // With no separate cylinder the whole of a is the axis, and the cylinder is the
                 // text "0" instead of empty.
                 f.set(QStringLiteral("cylinder"), QStringLiteral("0"));
                 f.set(QStringLiteral("axis"), f.value(QStringLiteral("a")));
             }
         });
    lens(82, "AMVISCL_ImportProducts", "AMVIS", "tab:type,barcode,base:T,diameter:H,sphere:H,cylinder:HN,axis,*addition", K::CtBarcode, LensStoreBarcode);
    // These lines carry no barcode, so the key is LensValues and there is no barcode hook. Kind 84
    // has the same fields in the same order.
    lens(83, "JOHNSONJOHNSON_ImportProducts", "JOHNSON & JOHNSON", "tab:-,type,sphere,cylinder,axis,base,diameter,addition", K::LensValues, 0);
    lens(84, "COOPERVISION_ImportProducts", "COOPER VISION", "tab:-,type,sphere,cylinder,axis,base,diameter,*addition", K::LensValues, 0);
    lens(86, "MENICON_ImportProducts", "MENICON", "tab:type,barcode,a,wholesale:€,*retail:€", K::CtBarcode,
         LensStoreBarcode | LensStorePrices | LensRewriteFound | LensTitleOpen, [](LineFields &f) {
             const QString a = f.value(QStringLiteral("a")), d = QStringLiteral("/");
             // The order of the names is the order of the pieces: piece 1 is the sphere and piece
             // 6 the addition. Reordering this list would silently swap lens values.
             int i = 1;
             for (const char *n : {"sphere", "cylinder", "axis", "base", "diameter", "addition"})
                 f.set(QString::fromLatin1(n), piece(a, d, i++));
         });
    // LensStoreWater belongs to the water field at the end of this layout; no other lens kind has
    // either.
    lens(87, "OPTIMAX_ImportProducts", "OPTIMAX", "tab:-,type,sphere,cylinder,axis,base,diameter,barcode,*water", K::CtBarcode,
         LensStoreBarcode | LensStoreWater);

    // Kinds without a layout: every line is refused with its reason.
    for (const auto &[kind, procedure] : {std::pair{40, "OPTOYA_ImportProducts"}, std::pair{100, "BRIMSAR_BONSTUDIO_ImportProducts"},
                                          std::pair{101, "BRIMSAR_ELINA_ImportProducts"}, std::pair{102, "BRIMSAR_OMIKRON_ImportProducts"}}) {
        // Only the kind, the procedure and an empty manufacturer are filled in. The layout stays
        // at the default of Member, and so does the lens mark.
        Member x;
        x.kind = kind, x.procedure = procedure, x.manufacturer = "";
        m << x;
    }
    return m;
}

} // namespace

const QList<Member> &members()
{
    // Built on the first call and not at program start, so code that runs during static
    // initialisation still gets a full list. The language builds it once, even with several
    // threads, and the list is const, so references to its entries stay valid.
    static const QList<Member> all = build();
    return all;
}

} // namespace kovira::exchange::catalogue
