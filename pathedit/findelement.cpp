#include "pathedit/findelement.h"

#include "envaccess/strings.h"
#include "pathedit/findignorecase.h"

int16_t findElement(const char* value, const char* pathname)
{
    uint16_t length = strLength(pathname);
    int16_t from = 0;
    for (;;) {
        int16_t found = findIgnoreCase(value + from, pathname);
        if (found == kNotFound)
            return kNotFound;
        int16_t at = (int16_t)(from + found);
        bool startsElement = at == 0 || value[at - 1] == ';';
        char after = value[at + length];
        if (startsElement && (after == ';' || after == 0))
            return at;
        if (!value[at])
            return kNotFound;  // an empty pathname, at the end of the value
        // Resume behind the occurrence's first character, kept whole.
        from = (int16_t)(at + ((isLeadByte((uint8_t)value[at]) && value[at + 1]) ? 2 : 1));
    }
}
