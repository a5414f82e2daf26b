-- Pure helpers and generic trigger functions that later tables and procedures share.

-- The accent-free, lower-case form stored in the *_search columns. Naming the dictionary
-- explicitly is what makes it safe to declare immutable: the one-argument unaccent depends on
-- search_path and so is only stable, and a generated column needs an immutable expression.
create function app_private.search_text(p_text text)
returns text
language sql
immutable
strict
parallel safe
set search_path = ''
as $$
    select lower(extensions.unaccent('extensions.unaccent'::regdictionary, p_text))
$$;

revoke execute on function app_private.search_text(text) from public, anon;
-- Inserts by members evaluate the generated columns with the member's privileges.
grant execute on function app_private.search_text(text) to authenticated;

create function app_private.touch_updated_at()
returns trigger
language plpgsql
set search_path = ''
as $$
begin
    new.updated_at := now();
    return new;
end
$$;

revoke execute on function app_private.touch_updated_at() from public, anon;

-- For the registers the client writes directly: names are stored trimmed, and a blank symbol is
-- no symbol. Written over the row as JSON so one function serves tables with and without a
-- symbol column.
create function app_private.trim_register_fields()
returns trigger
language plpgsql
set search_path = ''
as $$
declare
    v_row jsonb := to_jsonb(new);
    v_patch jsonb := '{}';
begin
    if jsonb_typeof(v_row -> 'name') = 'string' then
        v_patch := v_patch || jsonb_build_object('name', btrim(v_row ->> 'name'));
    end if;
    if v_row ? 'symbol' then
        v_patch := v_patch || jsonb_build_object('symbol', nullif(btrim(v_row ->> 'symbol'), ''));
    end if;
    new := jsonb_populate_record(new, v_patch);
    return new;
end
$$;

revoke execute on function app_private.trim_register_fields() from public, anon;

-- A local wall-clock time sent without a zone is read in the organization's zone; a text that
-- names its offset (Z, +hh, +hhmm, +hh:mm after the time of day) is taken as the instant it names.
-- A timestamptz parameter would read the first kind in the session's zone instead, and a
-- timestamp parameter would silently drop the offset of the second.
create function app_private.parse_local_instant(p_text text, p_time_zone text)
returns timestamptz
language plpgsql
stable
set search_path = ''
as $$
declare
    v_text text := btrim(p_text);
begin
    if v_text is null or v_text = '' then
        return null;
    end if;
    if v_text ~* '[0-9]{2}:[0-9]{2}(:[0-9]{2}(\.[0-9]+)?)?\s*(z|[+-][0-9]{2}(:?[0-9]{2})?)$' then
        return v_text::timestamptz;
    end if;
    return v_text::timestamp at time zone p_time_zone;
exception
    -- Unparsable text, an out-of-range field or an unknown zone name.
    when data_exception then
        raise exception 'ERR_INVALID_VALUES';
end
$$;

revoke execute on function app_private.parse_local_instant(text, text) from public, anon;

-- CPF (11 digits) or CNPJ (14 digits) by their check digits; punctuation is ignored, as the
-- client ignores it. A run of one repeated digit passes the arithmetic but is no document.
create function app_private.is_valid_document(p_digits text)
returns boolean
language plpgsql
immutable
strict
set search_path = ''
as $$
declare
    v_text text := regexp_replace(p_digits, '[^0-9]', '', 'g');
    v_digits integer[];
    v_cnpj_weights integer[] := array[6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2];
    v_sum integer;
    v_check integer;
    v_position integer;
    v_i integer;
begin
    if v_text !~ '^([0-9]{11}|[0-9]{14})$' or v_text ~ '^([0-9])\1*$' then
        return false;
    end if;
    v_digits := string_to_array(v_text, null)::integer[];
    if length(v_text) = 11 then
        -- Weights 10..2 for the first check digit, 11..2 for the second.
        for v_position in 10 .. 11 loop
            v_sum := 0;
            for v_i in 1 .. v_position - 1 loop
                v_sum := v_sum + v_digits[v_i] * (v_position + 1 - v_i);
            end loop;
            v_check := (v_sum * 10) % 11;
            if v_check = 10 then
                v_check := 0;
            end if;
            if v_check <> v_digits[v_position] then
                return false;
            end if;
        end loop;
        return true;
    end if;
    -- CNPJ: the first check digit uses the last twelve weights, the second all thirteen.
    for v_position in 13 .. 14 loop
        v_sum := 0;
        for v_i in 1 .. v_position - 1 loop
            v_sum := v_sum + v_digits[v_i] * v_cnpj_weights[v_i + 14 - v_position];
        end loop;
        v_check := v_sum % 11;
        v_check := case when v_check < 2 then 0 else 11 - v_check end;
        if v_check <> v_digits[v_position] then
            return false;
        end if;
    end loop;
    return true;
end
$$;

revoke execute on function app_private.is_valid_document(text) from public, anon;

-- The audit trail never stores document numbers, PIX keys, salaries or purchase tokens: their
-- values are replaced at any depth of nested objects (arrays are summaries and left alone). The
-- client masks the same keys with the same text, so masking twice changes nothing.
create function app_private.mask_sensitive(p_values jsonb)
returns jsonb
language plpgsql
immutable
set search_path = ''
as $$
declare
    v_result jsonb := '{}';
    v_key text;
    v_value jsonb;
begin
    if p_values is null or jsonb_typeof(p_values) <> 'object' then
        return p_values;
    end if;
    for v_key, v_value in select e.key, e.value from jsonb_each(p_values) as e loop
        if v_key in ('purchase_token', 'pix_key', 'base_salary', 'document', 'cpf', 'cnpj')
            and jsonb_typeof(v_value) <> 'null' then
            v_value := to_jsonb(U&'\2022\2022\2022\2022\2022\2022'::text);
        elsif jsonb_typeof(v_value) = 'object' then
            v_value := app_private.mask_sensitive(v_value);
        end if;
        v_result := v_result || jsonb_build_object(v_key, v_value);
    end loop;
    return v_result;
end
$$;

revoke execute on function app_private.mask_sensitive(jsonb) from public, anon;

-- Splits a money total into p_count parts that add up to it exactly: every part but the last is
-- the rounded share, and the last absorbs the rounding.
create function app_private.split_amount(p_total numeric, p_count integer)
returns numeric[]
language plpgsql
immutable
strict
set search_path = ''
as $$
declare
    v_share numeric;
begin
    if p_count < 1 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    v_share := round(p_total / p_count, 2);
    return array_fill(v_share, array[p_count - 1]) || (p_total - (p_count - 1) * v_share);
end
$$;

revoke execute on function app_private.split_amount(numeric, integer) from public, anon;
