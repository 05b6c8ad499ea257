// Numbers as interfaces and people type them: small arithmetic expressions and clock durations.
//
// An expression is built from decimal numbers ("." before the fraction, "," between groups of
// three digits: "1,500.25"), the operators + - * /, unary signs and parentheses; blanks and tabs
// may stand between the parts. Nothing else is understood: the reader only computes, it never
// looks anything up or runs anything. A duration is "[[[days:]hours:]minutes:]seconds", each
// field a plain non-negative number.
//
// Every failure raises EConvertError with a message that names the text; a value outside the
// allowed range gives "Value 6000000 out of range 0..5256000".
#pragma once
#include <string>
#include <string_view>

// The value of an expression; a text that is empty or only blanks gives the default.
double ReadExpression(std::string_view text, double defaultValue);
// As above, then the range check.
double ReadExpression(std::string_view text, double defaultValue, double minimum, double maximum);
// The seconds of a duration; the last field is seconds, then minutes, hours and days.
double ReadDuration(std::string_view text);
// Raises "Value x out of range a..b" when value lies outside minimum ... maximum.
void CheckValueRange(double value, double minimum, double maximum);
// A number as the messages write it: the shortest decimal text that reads back, without exponent.
std::string FormatExpressionValue(double value);
