/*
 * Turns one list of parameter tuples into an argument struct, the run-time parameter specs, the
 * scope kinds and two typed call functions. KOVIRA_FOR_EACH walks the list and applies one
 * KOVIRA_DECL_ macro to each tuple, once for every part that has to be generated. A typed call
 * fills NAME_args, kv_params() keeps just the fields the caller gave, and db.call or ctx.call
 * receives them with the procedure's name as text. The body takes another path:
 * KOVIRA_DEFINE_PROCEDURE creates a static registrar that hands over name, specs, scope and body
 * during static initialisation. Both macros belong at global scope, because they spell out
 * kovira::proc themselves.
 */
#pragma once

// Typed declarations of procedures. A procedure's name, scope and parameters are declared
// once, in the header beside its body:
//
//   KOVIRA_DECLARE_PROCEDURE(Delete_Salesman, Company,
//                            (User_id, required, Int, ActingUser),
//                            (Salesman_id, required, Int, Salesman))
//
// Each parameter is (name without '@', required|in|out|inOut, QMetaType type, IdKind
// [, default]). The body is registered with KOVIRA_DEFINE_PROCEDURE(Delete_Salesman,
// writes, body); callers write
//
//   proc::Delete_Salesman(db, {.User_id = user, .Salesman_id = id})
//
// so a misspelt procedure or parameter fails to compile and the call leads to the body.
// Parameters are given in their declared order and any left out take their default.
#include "database/Database.h"
#include "database/ProcScope.h"
#include "database/Procedure.h"

#include <QString>
#include <QVariant>

#include <type_traits>
#include <utility>

namespace kovira {

// One argument of a typed call: unset unless the caller gave it.
struct Arg {
    // May be a null QVariant even when the caller gave it, so test `set`, not the value, to learn
    // whether the argument was passed.
    QVariant value;
    // Keeps "passed as null" apart from "left out": kv_params() sends the first as a null value
    // and omits the second altogether, which leaves room for the declared default.
    bool set = false;

    // Used for each field a designated initialiser skips, and for `.Name = {}`, which therefore
    // counts as left out and not as null.
    Arg() = default;
    // Implicit on purpose of the call syntax: `.User_id = user` converts straight to an Arg and
    // marks it set. The constraint rejects a type QVariant cannot be built from at the call
    // itself, so the compiler's error points to the caller and not into this constructor.
    template<typename T>
        requires std::is_constructible_v<QVariant, T &&>
    Arg(T &&v) : value(std::forward<T>(v)), set(true)
    {
    }
};

// Registers a declared procedure with its scope; a second procedure of the name stops the
// program, naming both places.
struct DeclaredRegistrar {
    // Built as a static const object by KOVIRA_DEFINE_PROCEDURE, with the file and line of that
    // macro's use. The object's name contains the procedure's name, so two definitions in one
    // source file already fail to compile. Its file must be linked into the program, or the
    // constructor does not run and the name stays unregistered.
    DeclaredRegistrar(Procedure procedure, DeclaredScope scope, const char *file, int line);
};
// A test's stand-in for a procedure this build does not have (it replaces one that exists).
struct StandInRegistrar {
    StandInRegistrar(Procedure procedure, const char *file, int line);
};

// Adds to `registry`; throws std::logic_error naming the procedure and both places when
// the name is taken, unless `replace` (a stand-in) is set.
void registerProcedure(ProcedureRegistry &registry, Procedure procedure, const char *file, int line, bool replace = false);

} // namespace kovira

// Applies M to each argument: KOVIRA_FOR_EACH(M, a, b) → M(a) M(b); up to 64 arguments.
#define KOVIRA_FE_0(M)
// A macro is not expanded again inside its own expansion, so the loop is written as a ladder in
// which each step names the one below it. Step n emits M for the first argument and passes the
// rest to step n-1. __VA_OPT__ drops the comma when nothing is left; here that gives
// KOVIRA_FE_0(M), which accepts M alone and ends the loop.
#define KOVIRA_FE_1(M, x, ...) M(x) KOVIRA_FE_0(M __VA_OPT__(, ) __VA_ARGS__)
// For example KOVIRA_FE_2(M, a, b) gives M(a) KOVIRA_FE_1(M, b), which gives M(b) KOVIRA_FE_0(M),
// so the order of the arguments is kept.
#define KOVIRA_FE_2(M, x, ...) M(x) KOVIRA_FE_1(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_3(M, x, ...) M(x) KOVIRA_FE_2(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_4(M, x, ...) M(x) KOVIRA_FE_3(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_5(M, x, ...) M(x) KOVIRA_FE_4(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_6(M, x, ...) M(x) KOVIRA_FE_5(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_7(M, x, ...) M(x) KOVIRA_FE_6(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_8(M, x, ...) M(x) KOVIRA_FE_7(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_9(M, x, ...) M(x) KOVIRA_FE_8(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_10(M, x, ...) M(x) KOVIRA_FE_9(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_11(M, x, ...) M(x) KOVIRA_FE_10(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_12(M, x, ...) M(x) KOVIRA_FE_11(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_13(M, x, ...) M(x) KOVIRA_FE_12(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_14(M, x, ...) M(x) KOVIRA_FE_13(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_15(M, x, ...) M(x) KOVIRA_FE_14(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_16(M, x, ...) M(x) KOVIRA_FE_15(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_17(M, x, ...) M(x) KOVIRA_FE_16(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_18(M, x, ...) M(x) KOVIRA_FE_17(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_19(M, x, ...) M(x) KOVIRA_FE_18(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_20(M, x, ...) M(x) KOVIRA_FE_19(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_21(M, x, ...) M(x) KOVIRA_FE_20(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_22(M, x, ...) M(x) KOVIRA_FE_21(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_23(M, x, ...) M(x) KOVIRA_FE_22(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_24(M, x, ...) M(x) KOVIRA_FE_23(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_25(M, x, ...) M(x) KOVIRA_FE_24(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_26(M, x, ...) M(x) KOVIRA_FE_25(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_27(M, x, ...) M(x) KOVIRA_FE_26(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_28(M, x, ...) M(x) KOVIRA_FE_27(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_29(M, x, ...) M(x) KOVIRA_FE_28(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_30(M, x, ...) M(x) KOVIRA_FE_29(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_31(M, x, ...) M(x) KOVIRA_FE_30(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_32(M, x, ...) M(x) KOVIRA_FE_31(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_33(M, x, ...) M(x) KOVIRA_FE_32(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_34(M, x, ...) M(x) KOVIRA_FE_33(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_35(M, x, ...) M(x) KOVIRA_FE_34(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_36(M, x, ...) M(x) KOVIRA_FE_35(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_37(M, x, ...) M(x) KOVIRA_FE_36(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_38(M, x, ...) M(x) KOVIRA_FE_37(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_39(M, x, ...) M(x) KOVIRA_FE_38(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_40(M, x, ...) M(x) KOVIRA_FE_39(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_41(M, x, ...) M(x) KOVIRA_FE_40(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_42(M, x, ...) M(x) KOVIRA_FE_41(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_43(M, x, ...) M(x) KOVIRA_FE_42(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_44(M, x, ...) M(x) KOVIRA_FE_43(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_45(M, x, ...) M(x) KOVIRA_FE_44(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_46(M, x, ...) M(x) KOVIRA_FE_45(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_47(M, x, ...) M(x) KOVIRA_FE_46(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_48(M, x, ...) M(x) KOVIRA_FE_47(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_49(M, x, ...) M(x) KOVIRA_FE_48(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_50(M, x, ...) M(x) KOVIRA_FE_49(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_51(M, x, ...) M(x) KOVIRA_FE_50(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_52(M, x, ...) M(x) KOVIRA_FE_51(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_53(M, x, ...) M(x) KOVIRA_FE_52(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_54(M, x, ...) M(x) KOVIRA_FE_53(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_55(M, x, ...) M(x) KOVIRA_FE_54(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_56(M, x, ...) M(x) KOVIRA_FE_55(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_57(M, x, ...) M(x) KOVIRA_FE_56(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_58(M, x, ...) M(x) KOVIRA_FE_57(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_59(M, x, ...) M(x) KOVIRA_FE_58(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_60(M, x, ...) M(x) KOVIRA_FE_59(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_61(M, x, ...) M(x) KOVIRA_FE_60(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_62(M, x, ...) M(x) KOVIRA_FE_61(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_63(M, x, ...) M(x) KOVIRA_FE_62(M __VA_OPT__(, ) __VA_ARGS__)
#define KOVIRA_FE_64(M, x, ...) M(x) KOVIRA_FE_63(M __VA_OPT__(, ) __VA_ARGS__)
// Returns its 65th argument. The number of placeholders sets the limit of the loop: to raise it,
// extend this list, the countdown in KOVIRA_FE_COUNT and the ladder above by the same amount.
#define KOVIRA_FE_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47, _48, _49, _50, _51, _52, _53, _54, _55, _56, _57, _58, _59, _60, _61, _62, _63, _64, N, ...) N
// Each argument pushes the countdown one place to the right, so the number that lands in place 65
// is the count. With two arguments, 64 stands in place 3, 63 in place 4, and 2 in place 65; with
// none, 0 stands there. With 65 or more, place 65 holds one of the arguments, and no ladder step
// can be named from it.
#define KOVIRA_FE_COUNT(...) KOVIRA_FE_PICK(__VA_ARGS__ __VA_OPT__(, ) 64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define KOVIRA_FE_CAT_(a, b) a##b
// The extra level lets `b` expand before ## joins it. Pasted directly, KOVIRA_FE_COUNT would be
// glued on as a name instead of as its number.
#define KOVIRA_FE_CAT(a, b) KOVIRA_FE_CAT_(a, b)
// Counts the arguments, then calls the step of that number: (M, a, b) becomes KOVIRA_FE_2(M, a,
// b). M must not use KOVIRA_FOR_EACH itself, since the inner use would be left unexpanded. An
// empty list gives KOVIRA_FE_0(M), hence nothing, so a procedure without parameters can be
// declared.
#define KOVIRA_FOR_EACH(M, ...) KOVIRA_FE_CAT(KOVIRA_FE_, KOVIRA_FE_COUNT(__VA_ARGS__))(M __VA_OPT__(, ) __VA_ARGS__)

// Fields come out in declared order, and C++ requires designated initialisers to follow that
// order; reordering the tuples of a declaration can therefore break its callers. A repeated
// parameter name fails here as a duplicate member.
#define KOVIRA_DECL_FIELD_I(NAME, DIR, TYPE, KIND, ...) ::kovira::Arg NAME;
// P is a whole parenthesised tuple. Written after the _I macro's name, its parentheses become that
// macro's argument list, which splits (User_id, required, Int, ActingUser) into NAME, DIR, TYPE
// and KIND. The other wrappers below work the same way.
#define KOVIRA_DECL_FIELD(P) KOVIRA_DECL_FIELD_I P
// Adds the '@' that declarations leave out, so User_id travels as "@User_id". An unset field puts
// no entry in p_, not even a null one.
#define KOVIRA_DECL_PUT_I(NAME, DIR, TYPE, KIND, ...)                                                                   \
    if (NAME.set)                                                                                                      \
        p_.insert(QStringLiteral("@" #NAME), NAME.value);
#define KOVIRA_DECL_PUT(P) KOVIRA_DECL_PUT_I P
// DIR is pasted in as the name of a function in kovira and TYPE as a QMetaType enumerator, so a
// wrong word in either place fails to compile. (User_id, required, Int, ActingUser) becomes
// ::kovira::required("@User_id", QMetaType::Int), and a fifth tuple item is handed on as a further
// argument, the default.
#define KOVIRA_DECL_SPEC_I(NAME, DIR, TYPE, KIND, ...)                                                                  \
    s_ << ::kovira::DIR(QStringLiteral("@" #NAME), QMetaType::TYPE __VA_OPT__(, ) __VA_ARGS__);
// Gives {"@user_id", "ActingUser"} for User_id. The name is lower-cased here, and a lookup by
// parameter name has to lower-case as well. The kind goes on as text, so unlike DIR and TYPE its
// spelling is not checked by the compiler at this point.
#define KOVIRA_DECL_KIND_I(NAME, DIR, TYPE, KIND, ...) k_.append({QStringLiteral("@" #NAME).toLower(), #KIND});
#define KOVIRA_DECL_KIND(P) KOVIRA_DECL_KIND_I P
#define KOVIRA_DECL_SPEC(P) KOVIRA_DECL_SPEC_I P

// Declares proc::NAME_args (the parameters) and proc::NAME(db|ctx, args).
#define KOVIRA_DECLARE_PROCEDURE(NAME, SCOPE, ...)                                                                     \
    namespace kovira::proc {                                                                                           \
    struct NAME##_args {                                                                                               \
        KOVIRA_FOR_EACH(KOVIRA_DECL_FIELD __VA_OPT__(, ) __VA_ARGS__)                                                  \
        ::kovira::Params kv_params() const                                                                             \
        {                                                                                                              \
            ::kovira::Params p_;                                                                                       \
            KOVIRA_FOR_EACH(KOVIRA_DECL_PUT __VA_OPT__(, ) __VA_ARGS__)                                                \
            return p_;                                                                                                 \
        }                                                                                                              \
        static QList<::kovira::ParamSpec> kv_specs()                                                                   \
        {                                                                                                              \
            QList<::kovira::ParamSpec> s_;                                                                             \
            KOVIRA_FOR_EACH(KOVIRA_DECL_SPEC __VA_OPT__(, ) __VA_ARGS__)                                               \
            return s_;                                                                                                 \
        }                                                                                                              \
        static ::kovira::DeclaredScope kv_scope()                                                                      \
        {                                                                                                              \
            QList<std::pair<QString, const char *>> k_;                                                                \
            KOVIRA_FOR_EACH(KOVIRA_DECL_KIND __VA_OPT__(, ) __VA_ARGS__)                                               \
            return {::kovira::ProcScope::SCOPE, k_};                                                                   \
        }                                                                                                              \
    };                                                                                                                 \
    ::kovira::ProcResult NAME(::kovira::Database &db, const NAME##_args &args = {});                                  \
    ::kovira::ProcResult NAME(::kovira::ProcContext &ctx, const NAME##_args &args = {});                              \
    }

// Registers the body of a declared procedure and defines its typed calls.
#define KOVIRA_DEFINE_PROCEDURE(NAME, WRITES, ...) KOVIRA_DEFINE_PROCEDURE_MORE(NAME, WRITES, {}, __VA_ARGS__)

// The same, with further parameters that come from a list of columns (MORE, a
// QList<ParamSpec>); callers pass those by name.
#define KOVIRA_DEFINE_PROCEDURE_MORE(NAME, WRITES, MORE, ...)                                                          \
    ::kovira::ProcResult kovira::proc::NAME(::kovira::Database &db, const NAME##_args &args)                           \
    {                                                                                                                  \
        return db.call(QStringLiteral(#NAME), args.kv_params());                                                       \
    }                                                                                                                  \
    ::kovira::ProcResult kovira::proc::NAME(::kovira::ProcContext &ctx, const NAME##_args &args)                       \
    {                                                                                                                  \
        return ctx.call(QStringLiteral(#NAME), args.kv_params());                                                      \
    }                                                                                                                  \
    static const ::kovira::DeclaredRegistrar KOVIRA_CONCAT(kovira_proc_, NAME){                                       \
        ::kovira::Procedure{QStringLiteral(#NAME), WRITES,                                                             \
                            ::kovira::proc::NAME##_args::kv_specs() + QList<::kovira::ParamSpec>(MORE), __VA_ARGS__},  \
        ::kovira::proc::NAME##_args::kv_scope(), __FILE__, __LINE__}

// Defines no typed proc::NAME functions, only the registration. PARAMS is a single macro argument,
// so a comma in it outside parentheses would end it early and spill the remainder into the body;
// the body itself may contain commas, because it arrives through __VA_ARGS__.
#define KOVIRA_TEST_STAND_IN(NAME, WRITES, PARAMS, ...)                                                                 \
    static const ::kovira::StandInRegistrar KOVIRA_CONCAT(kovira_proc_, NAME){                                        \
        ::kovira::Procedure{QStringLiteral(#NAME), WRITES, PARAMS, __VA_ARGS__}, __FILE__, __LINE__}
