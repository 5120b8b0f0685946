/*
 * Builds the two texts of a conversion error. The first is an English description passed to
 * std::runtime_error for what(). The second is a Portuguese message for the operator, built on
 * demand by Message(). Every constructor and both named builders end in the private constructor,
 * which records the problem kind and, for range errors, the limits.
 */
#include "ConversionError.h"

namespace endomira {

namespace {

// The section and key suffix is added only when the key is not empty; a section alone is dropped.
// For example, text "99" outside 0 ... 10 under section Net, key Port gives "'99' is outside 0 ...
// 10 (section Net, key Port)".
std::string Describe(const QString& text, const QString& section, const QString& key,
                     TNumberProblem problem, long long lowest, long long highest) {
    QString what;
    switch (problem) {
    case TNumberProblem::NotANumber:
        what = QStringLiteral("'%1' is not a valid number").arg(text);
        break;
    case TNumberProblem::Missing:
        what = QStringLiteral("missing");
        break;
    case TNumberProblem::OutOfRange:
        what = QStringLiteral("'%1' is outside %2 ... %3").arg(text).arg(lowest).arg(highest);
        break;
    }
    if (!key.isEmpty()) {
        what += QStringLiteral(" (section %1, key %2)").arg(section, key);
    }
    return what.toStdString();
}

} // namespace

// The public form always records NotANumber with a zero range. Its section and key default to
// empty, which gives a message with no settings location.
TConversionError::TConversionError(const QString& text, TNumberKind expected,
                                   const QString& section, const QString& key)
    : TConversionError(text, expected, section, key, TNumberProblem::NotANumber, 0, 0) {}

TConversionError::TConversionError(const QString& text, TNumberKind expected,
                                   const QString& section, const QString& key,
                                   TNumberProblem problem, long long lowest, long long highest)
    : std::runtime_error(Describe(text, section, key, problem, lowest, highest)), Text_(text),
      Expected_(expected), Section_(section), Key_(key), Problem_(problem), Lowest_(lowest),
      Highest_(highest) {}

TConversionError TConversionError::MissingKey(TNumberKind expected, const QString& section,
                                              const QString& key) {
    // There is no text to quote for a missing key, so Text stays empty.
    return TConversionError(QString(), expected, section, key, TNumberProblem::Missing, 0, 0);
}

TConversionError TConversionError::OutOfRange(const QString& text, const QString& section,
                                              const QString& key, long long lowest,
                                              long long highest) {
    // Range errors are always recorded as Integer, because their limits are long long.
    return TConversionError(text, TNumberKind::Integer, section, key, TNumberProblem::OutOfRange,
                            lowest, highest);
}

// Missing and OutOfRange are settled first, so only NotANumber reaches the wording that depends on
// the expected kind and on the key.
QString TConversionError::Message() const {
    if (Problem_ == TNumberProblem::Missing) {
        return QStringLiteral("Arquivo de configuração: falta a chave \"%1\" na seção [%2].")
            .arg(Key_, Section_);
    }
    if (Problem_ == TNumberProblem::OutOfRange) {
        return QStringLiteral("Arquivo de configuração: a chave \"%1\" da seção [%2] contém '%3', "
                              "fora do intervalo de %4 a %5.")
            .arg(Key_, Section_, Text_)
            .arg(Lowest_)
            .arg(Highest_);
    }
    // The expected kind changes only this phrase.
    const QString number = Expected_ == TNumberKind::Integer
                               ? QStringLiteral("um número inteiro válido")
                               : QStringLiteral("um número real válido");
    // A text that did not come from a settings key gets a bare sentence with no mention of the
    // file, such as "'abc' não é um número inteiro válido."
    if (Key_.isEmpty()) {
        return QStringLiteral("'%1' não é %2.").arg(Text_, number);
    }
    return QStringLiteral("Arquivo de configuração: a chave \"%1\" da seção [%2] contém '%3', "
                          "que não é %4.")
        .arg(Key_, Section_, Text_, number);
}

} // namespace endomira
