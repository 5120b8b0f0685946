#pragma once

#include <QString>
#include <stdexcept>

namespace endomira {

// A text that should have held a number and did not. Where the text came from a settings key,
// Section and Key name it so that the operator can find the line to correct; a key that is not
// there at all, or whose number lies outside what the program can work with, is reported as such.
enum class TNumberKind { Integer, Real };
enum class TNumberProblem { NotANumber, Missing, OutOfRange };

class TConversionError : public std::runtime_error {
public:
    TConversionError(const QString& text, TNumberKind expected, const QString& section = {},
                     const QString& key = {});
    static TConversionError MissingKey(TNumberKind expected, const QString& section,
                                       const QString& key);
    static TConversionError OutOfRange(const QString& text, const QString& section,
                                       const QString& key, long long lowest, long long highest);

    const QString& Text() const { return Text_; }
    const QString& Section() const { return Section_; }
    const QString& Key() const { return Key_; }
    TNumberKind Expected() const { return Expected_; }
    TNumberProblem Problem() const { return Problem_; }
    // The operator's message, in Portuguese.
    QString Message() const;

private:
    TConversionError(const QString& text, TNumberKind expected, const QString& section,
                     const QString& key, TNumberProblem problem, long long lowest,
                     long long highest);

    QString Text_;
    TNumberKind Expected_;
    QString Section_;
    QString Key_;
    TNumberProblem Problem_ = TNumberProblem::NotANumber;
    long long Lowest_ = 0;
    long long Highest_ = 0;
};

} // namespace endomira
