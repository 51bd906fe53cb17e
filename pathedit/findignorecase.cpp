/*
 * Turns the pointer sjisSearch returns into an offset, null into kNotFound.
 */
#include "pathedit/findignorecase.h"

#include "pathedit/sjissearch.h"

int16_t findIgnoreCase(const char* text, const char* pattern)
{
    const char* hit = sjisSearch(text, pattern);
    return hit ? (int16_t)(hit - text) : kNotFound;
}
