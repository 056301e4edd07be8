# What a run's output should look like at a given width, built from the words
# the run printed: the rows of the screen and the bytes of redirected output.
# An item that does not fit the rest of a started line goes to the next line
# first; on the screen a full row wraps before the next character, so a row
# filled exactly never leaves an empty row behind it.

NUMBER_TEXT='^(0|[1-9][0-9]*(\.[0-9]*[1-9])?|\.[0-9]*[1-9]|[1-9](\.[0-9]*[1-9])?E[+-][0-9][0-9])$'
RATINGS=' 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 18 32 100 '

model_screen_end_line() {
    model_rows+=("")
    model_column=0
}

model_stream_end_line() {
    model_bytes+=$'\r\n'
    model_stream_column=0
}

# text [line]: writes the text; "line" ends the line after it.
model_item() {
    local text=$1 length=${#1} i
    if ((length > 0 && model_column > 0 && model_width - model_column < length)); then
        model_screen_end_line
    fi
    for ((i = 0; i < length; i++)); do
        ((model_column == model_width)) && model_screen_end_line
        model_rows[-1]+=${text:i:1}
        ((model_column += 1))
    done
    if ((length > 0 && model_stream_column > 0 && model_width - model_stream_column < length)); then
        model_stream_end_line
    fi
    model_bytes+=$text
    ((model_stream_column += length))
    if [ "${2-}" = line ]; then
        model_screen_end_line
        model_stream_end_line
    fi
}

# width words...: lays out a run whose output reads as those words: four
# samples, the average, "More than 32" with the rating 100, and the rating
# line. Sets model_rows (from row 1; the last is the cursor's row, trimmed)
# and model_bytes; false, with the reason in model_error, for any other words.
model_run() {
    model_width=$1
    shift
    model_rows=("")
    model_column=0
    model_bytes=''
    model_stream_column=0
    model_error=''
    local words=("$@") word rest rating i
    if [ "${#words[@]}" -lt 5 ]; then
        model_error="fewer than five numbers: ${words[*]}"
        return 1
    fi
    for word in "${words[@]:0:5}"; do
        if ! [[ $word =~ $NUMBER_TEXT ]]; then
            model_error="not a number text: $word"
            return 1
        fi
        model_item " $word " line
    done
    rest="${words[*]:5}"
    if [ "$rest" = "More than 32 The Speed is About 100" ]; then
        model_item "More than 32" line
        rating=100
    elif [[ $rest =~ ^The\ Speed\ is\ About\ ([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" != 100 ] &&
        [[ $RATINGS == *" ${BASH_REMATCH[1]} "* ]]; then
        rating=${BASH_REMATCH[1]}
    else
        model_error="not a rating report: $rest"
        return 1
    fi
    model_item "The Speed is About "
    model_item " $rating " line
    for i in "${!model_rows[@]}"; do
        model_rows[i]=${model_rows[i]%"${model_rows[i]##*[! ]}"}
    done
}

# width rows...: the words of screen rows read in order; a full row runs on
# into the next one, as the screen wrapped it.
screen_words() {
    local width=$1 row text='' words
    shift
    for row in "$@"; do
        text+=$row
        ((${#row} < width)) && text+=' '
    done
    read -ra words <<<"$text"
    printf '%s\n' "${words[@]}"
}
