// The direct reader of plain JSON text into script values, without json-c objects between.
#pragma once

struct RValue;

// Reads a document whose top is an object or an array into out (undefined first) as
// Json_ToRValue would make it without a reviver. False, out undefined, when the text holds
// anything beyond plain JSON (other top values, comments, trailing commas, other whitespace,
// escapes of zero or of lone surrogates, bytes that are not UTF-8, integers of 19 digits or
// more, reals out of range, nesting near the bound, text after the document): the tokenizer
// then decides, with its own errors.
bool JsonReader_Read(RValue* out, const char* text);
