/*
 * Gives the source that includes it one constant, TWO.
 */
#pragma once
#define TWO 2
