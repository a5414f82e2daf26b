-- The shop's own financial categories, and closing and reopening periods.
--
-- A closed period covers [period_start, period_end + 1 second): the client sends the last second
-- of the period (23:59:59), and the half-open bound leaves no gap between one day's last second
-- and the next day's first instant. A closing never covers its own future: its end is clamped so
-- the period stops at the instant of closing, and whatever is booked afterwards, dated now, lies
-- outside every closed period.

create or replace function app_private.assert_period_open(p_org uuid, p_at timestamptz)
returns void
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    if exists (select 1
               from public.financial_closings c
               where c.organization_id = p_org
                 and c.status = 'closed'
                 and p_at >= c.period_start
                 and p_at < c.period_end + interval '1 second') then
        raise exception 'ERR_PERIOD_CLOSED';
    end if;
end
$$;

-- A category name: trimmed, present, 2 to 80 characters.
create function app_private.category_name(p_name text)
returns text
language plpgsql
immutable
set search_path = ''
as $$
declare
    v_name text := btrim(p_name);
begin
    if v_name is null or v_name = '' then
        raise exception 'ERR_NAME_REQUIRED';
    end if;
    if char_length(v_name) < 2 or char_length(v_name) > 80 then
        raise exception 'ERR_INVALID_NAME';
    end if;
    return v_name;
end
$$;

-- A category of the shop's own, locked for a change; the seeded ones are fixed, because
-- procedures find them by their system key and the pages label them as the system's.
create function app_private.lock_own_category(p_member app_private.member, p_category_id uuid)
returns public.financial_categories
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_row public.financial_categories;
begin
    select c.* into v_row
      from public.financial_categories c
     where c.id = p_category_id and c.organization_id = p_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    if v_row.is_system then
        raise exception 'ERR_SYSTEM_RECORD';
    end if;
    return v_row;
end
$$;

create function public.create_financial_category(p_name text, p_movement_type text)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_financial_movement');
    v_name text := app_private.category_name(p_name);
    v_row public.financial_categories;
begin
    if p_movement_type is null or p_movement_type not in ('in', 'out') then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    -- A duplicate name of the same direction surfaces as 23505.
    insert into public.financial_categories (organization_id, name, movement_type)
    values (v_member.organization_id, v_name, p_movement_type)
    returning * into v_row;
    perform app_private.write_audit(v_member, 'financial_category_create', 'financial_categories', v_row.id, null,
                                    null, to_jsonb(v_row));
    return to_jsonb(v_row);
end
$$;

create function public.update_financial_category(p_category_id uuid, p_name text)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_financial_movement');
    v_name text := app_private.category_name(p_name);
    v_old public.financial_categories;
    v_new public.financial_categories;
begin
    v_old := app_private.lock_own_category(v_member, p_category_id);
    update public.financial_categories set name = v_name where id = v_old.id
    returning * into v_new;
    perform app_private.write_audit(v_member, 'financial_category_update', 'financial_categories', v_old.id, null,
                                    to_jsonb(v_old), to_jsonb(v_new));
    return to_jsonb(v_new);
end
$$;

create function public.set_financial_category_status(p_category_id uuid, p_status text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_financial_movement');
    v_old public.financial_categories;
begin
    if p_status is null or p_status not in ('active', 'inactive') then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    v_old := app_private.lock_own_category(v_member, p_category_id);
    update public.financial_categories set status = p_status where id = v_old.id;
    perform app_private.write_audit(v_member, 'financial_category_status', 'financial_categories', v_old.id, null,
                                    jsonb_build_object('status', v_old.status), jsonb_build_object('status', p_status));
end
$$;

-- Closes a period given in local times. The organization is locked exclusively: every money
-- writer holds it shared while it checks and books, so the totals count a stable set of posted
-- movements (pending, reversed and cancelled money is no income or expense of the period).
create function public.create_financial_closing(p_period_start text, p_period_end text, p_notes text)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('perform_closing');
    v_start timestamptz := app_private.parse_local_instant(p_period_start, v_member.time_zone);
    v_end timestamptz := app_private.parse_local_instant(p_period_end, v_member.time_zone);
    v_in numeric;
    v_out numeric;
    v_row public.financial_closings;
begin
    if v_start is null or v_end is null then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    -- The last second covered, and never one that has not fully passed.
    v_end := least(date_trunc('second', v_end), now() - interval '1 second');
    if v_end < v_start then
        raise exception 'ERR_INVALID_VALUES';
    end if;

    perform app_private.lock_organization(v_member.organization_id, true);
    if exists (select 1
                 from public.financial_closings c
                where c.organization_id = v_member.organization_id
                  and c.status = 'closed'
                  and c.period_start < v_end + interval '1 second'
                  and v_start < c.period_end + interval '1 second') then
        raise exception 'ERR_PERIOD_CLOSED';
    end if;
    select coalesce(sum(m.amount) filter (where m.movement_type = 'in'), 0),
           coalesce(sum(m.amount) filter (where m.movement_type = 'out'), 0)
      into v_in, v_out
      from public.financial_movements m
     where m.organization_id = v_member.organization_id
       and m.status = 'posted'
       and m.movement_at >= v_start
       and m.movement_at < v_end + interval '1 second';

    insert into public.financial_closings (organization_id, period_start, period_end, total_in, total_out, balance,
                                           notes, created_by)
    values (v_member.organization_id, v_start, v_end, v_in, v_out, v_in - v_out, nullif(btrim(p_notes), ''),
            v_member.profile_id)
    returning * into v_row;
    perform app_private.write_audit(v_member, 'financial_closing_create', 'financial_closings', v_row.id, null, null,
                                    to_jsonb(v_row));
    return to_jsonb(v_row);
end
$$;

-- Reopens a closed period for corrections and reversals; the closing stays, marked reversed.
create function public.reverse_financial_closing(p_closing_id uuid, p_justification text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('perform_closing');
    v_justification text := btrim(p_justification);
    v_old public.financial_closings;
    v_new public.financial_closings;
begin
    if v_justification is null or char_length(v_justification) < 3 then
        raise exception 'ERR_JUSTIFICATION_REQUIRED';
    end if;
    perform app_private.lock_organization(v_member.organization_id, true);
    select c.* into v_old
      from public.financial_closings c
     where c.id = p_closing_id and c.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    if v_old.status <> 'closed' then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    update public.financial_closings
       set status = 'reversed', justification = v_justification, reversed_at = now()
     where id = v_old.id
    returning * into v_new;
    perform app_private.write_audit(v_member, 'financial_closing_reverse', 'financial_closings', v_old.id,
                                    v_justification, to_jsonb(v_old), to_jsonb(v_new));
end
$$;

revoke execute on function app_private.category_name(text) from public, anon;
revoke execute on function app_private.lock_own_category(app_private.member, uuid) from public, anon;
revoke execute on function public.create_financial_category(text, text) from public, anon;
revoke execute on function public.update_financial_category(uuid, text) from public, anon;
revoke execute on function public.set_financial_category_status(uuid, text) from public, anon;
revoke execute on function public.create_financial_closing(text, text, text) from public, anon;
revoke execute on function public.reverse_financial_closing(uuid, text) from public, anon;

grant execute on function public.create_financial_category(text, text) to authenticated;
grant execute on function public.update_financial_category(uuid, text) to authenticated;
grant execute on function public.set_financial_category_status(uuid, text) to authenticated;
grant execute on function public.create_financial_closing(text, text, text) to authenticated;
grant execute on function public.reverse_financial_closing(uuid, text) to authenticated;
