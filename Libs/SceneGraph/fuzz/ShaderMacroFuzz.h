// The fuzzing's check of the macro bound on one input read as a shader text (ShaderMacroFuzz.cpp
// says what it checks), shared by the fuzzer and the tests that run it over its seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What is wrong with the bound of `data` read as a shader text; empty when nothing is.
std::string shaderMacroFault(const std::uint8_t* data, std::size_t size);
