// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Export macros of the desktop layer's libraries.
//
// The libraries are compiled with hidden symbol visibility, so that a shared
// library exports its public interface only. Every class and function that a
// public header declares and a library defines carries the macro of its
// library: ZYN_DESK_API (the core), ZYN_HEADLESS_API (the headless host),
// ZYN_QT_API (the Qt host); the kit's is ZYN_KIT_API in <zyn/Export.h>.
// A class carries it between `class` and its name, so that its members, its
// virtual table and its type information are exported (exceptions and
// dynamic_cast across libraries need the last two); a function in front of
// its return type, after any attribute.
//
// The build defines ZYN_BUILDING_<LIBRARY> while it compiles a shared library
// (its DEFINE_SYMBOL) and ZYN_STATIC for everything built with or against the
// static archives; users define neither by hand.
#pragma once

#if defined(ZYN_STATIC)
#define ZYN_SYMBOL_EXPORT
#define ZYN_SYMBOL_IMPORT
#elif defined(_WIN32) || defined(__CYGWIN__)
#define ZYN_SYMBOL_EXPORT __declspec(dllexport)
#define ZYN_SYMBOL_IMPORT __declspec(dllimport)
#elif defined(__GNUC__) || defined(__clang__)
#define ZYN_SYMBOL_EXPORT __attribute__((visibility("default")))
#define ZYN_SYMBOL_IMPORT __attribute__((visibility("default")))
#else
#define ZYN_SYMBOL_EXPORT
#define ZYN_SYMBOL_IMPORT
#endif

#if defined(ZYN_BUILDING_DESK)
#define ZYN_DESK_API ZYN_SYMBOL_EXPORT
#else
#define ZYN_DESK_API ZYN_SYMBOL_IMPORT
#endif

#if defined(ZYN_BUILDING_HEADLESS)
#define ZYN_HEADLESS_API ZYN_SYMBOL_EXPORT
#else
#define ZYN_HEADLESS_API ZYN_SYMBOL_IMPORT
#endif

#if defined(ZYN_BUILDING_QT)
#define ZYN_QT_API ZYN_SYMBOL_EXPORT
#else
#define ZYN_QT_API ZYN_SYMBOL_IMPORT
#endif
