-- Employees, their salary configurations, and the monthly salary payables those generate.
-- Everything here but the renewal needs view_salary: salaries are private.
--
-- Renewals generate a month only while its configuration was running: `active_since` moves to the
-- day a configuration (or its employee) is switched back on, and a month whose generation day lies
-- before it is never generated, so a pause is never paid afterwards. `generated_through` remembers
-- the newest month dealt with, so the renewal that runs at every session start looks only at what
-- came after it. Locks: the employee, then its configurations in id order.

-- The fields of an employee as create_employee and update_employee store them: trimmed, blanks as
-- null, the photo inside the organization's employee folder.
create function app_private.employee_fields(
    p_organization_id uuid,
    p_name text,
    p_document text,
    p_matricula text,
    p_phone text,
    p_email text,
    p_photo_path text,
    p_notes text
)
returns public.employees
language plpgsql
immutable
set search_path = ''
as $$
declare
    v_row public.employees;
begin
    v_row.organization_id := p_organization_id;
    v_row.name := btrim(p_name);
    if coalesce(v_row.name, '') = '' then
        raise exception 'ERR_NAME_REQUIRED';
    end if;
    v_row.document := nullif(btrim(p_document), '');
    v_row.matricula := nullif(btrim(p_matricula), '');
    v_row.phone := nullif(btrim(p_phone), '');
    v_row.email := nullif(btrim(p_email), '');
    v_row.photo_path := nullif(btrim(p_photo_path), '');
    v_row.notes := nullif(btrim(p_notes), '');
    if char_length(v_row.name) > 120 or char_length(v_row.document) > 30
        or char_length(v_row.matricula) > 30 or char_length(v_row.phone) > 20
        or char_length(v_row.email) > 120 or char_length(v_row.notes) > 500 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if v_row.photo_path is not null
        and not app_private.is_photo_path(v_row.photo_path, p_organization_id::text || '/employees/') then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    return v_row;
end
$$;

revoke execute on function app_private.employee_fields(uuid, text, text, text, text, text, text, text)
    from public, anon;

-- The employee of the caller's organization, locked against a concurrent change of it or of its
-- configurations. A key-sharing lock is left free, so renewals inserting its payables go on.
create function app_private.lock_employee(p_member app_private.member, p_employee_id uuid)
returns public.employees
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_row public.employees;
begin
    select e.* into v_row
      from public.employees e
     where e.id = p_employee_id and e.organization_id = p_member.organization_id
       for no key update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    return v_row;
end
$$;

revoke execute on function app_private.lock_employee(app_private.member, uuid) from public, anon;

-- Inserts the payables a configuration owes up to p_today, one per month whose generation day
-- (the closing day, which every month has) lies within the configuration's dates, on or after
-- `active_since` and not after today; returns how many it inserted. The unique salary index makes
-- a month that another session generated at the same time a no-op, and `generated_through` only
-- ever moves forward, so two renewals at once neither double a month nor skip one.
create function app_private.generate_salary_payables(p_config_id uuid, p_today date)
returns integer
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_config public.salary_configs;
    v_employee_name text;
    v_category uuid;
    v_amount numeric;
    v_month date;
    v_last date;
    v_day date;
    v_through date;
    v_inserted integer;
    v_count integer := 0;
begin
    select c.* into v_config from public.salary_configs c where c.id = p_config_id;
    select e.name into v_employee_name from public.employees e where e.id = v_config.employee_id;
    v_month := coalesce((v_config.generated_through + interval '1 month')::date,
                        date_trunc('month', v_config.start_date)::date);
    v_last := date_trunc('month', least(p_today, coalesce(v_config.end_date, p_today)))::date;
    if v_month > v_last then
        return 0;
    end if;
    select c.id into v_category
      from public.financial_categories c
     where c.organization_id = v_config.organization_id and c.system_key = 'salaries';
    v_amount := round(v_config.base_salary
                      + (select coalesce(sum(b.value::numeric), 0) from jsonb_each_text(v_config.benefits) b), 2);
    while v_month <= v_last loop
        v_day := v_month + (v_config.closing_day - 1);
        exit when v_day > p_today;
        if v_day >= v_config.start_date and v_day >= v_config.active_since
            and (v_config.end_date is null or v_day <= v_config.end_date) then
            insert into public.accounts_payable (organization_id, category_id, description, amount, due_date,
                                                 employee_id, salary_config_id, salary_period)
            values (v_config.organization_id, v_category,
                    left('Salário ' || v_employee_name || ' ' || to_char(v_month, 'MM/YYYY'), 200),
                    v_amount, v_day, v_config.employee_id, v_config.id, v_month)
            on conflict (salary_config_id, salary_period) where salary_config_id is not null do nothing;
            get diagnostics v_inserted = row_count;
            v_count := v_count + v_inserted;
        end if;
        v_through := v_month;
        v_month := (v_month + interval '1 month')::date;
    end loop;
    if v_through is not null then
        update public.salary_configs
           set generated_through = greatest(generated_through, v_through)
         where id = v_config.id;
    end if;
    return v_count;
end
$$;

revoke execute on function app_private.generate_salary_payables(uuid, date) from public, anon;

-- Whether another active configuration of the employee covers any day of [p_start, p_end]
-- (an open end runs for ever). Two at once would pay the employee twice a month.
create function app_private.salary_config_overlaps(
    p_employee_id uuid,
    p_config_id uuid,
    p_start date,
    p_end date
)
returns boolean
language sql
stable
security definer
set search_path = ''
as $$
    select exists (select 1
                     from public.salary_configs c
                    where c.employee_id = p_employee_id
                      and c.id is distinct from p_config_id
                      and c.status = 'active'
                      and c.deleted_at is null
                      and daterange(c.start_date, c.end_date, '[]') && daterange(p_start, p_end, '[]'))
$$;

revoke execute on function app_private.salary_config_overlaps(uuid, uuid, date, date) from public, anon;

-- p_search matches the name without accents, the document or the registration number; the typed
-- text is taken literally (% and _ included).
create function public.list_employees_all(p_search text, p_status text)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('view_salary');
    v_search text := app_private.search_text(nullif(btrim(p_search), ''));
    v_pattern text;
begin
    if p_status is not null and p_status not in ('active', 'inactive') then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    v_pattern := '%' || replace(replace(replace(v_search, '\', '\\'), '%', '\%'), '_', '\_') || '%';
    return coalesce((
        select jsonb_agg(jsonb_build_object('id', e.id, 'name', e.name, 'document', e.document,
                                            'matricula', e.matricula, 'phone', e.phone, 'email', e.email,
                                            'photo_path', e.photo_path, 'notes', e.notes, 'status', e.status)
                         order by e.name, e.id)
          from public.employees e
         where e.organization_id = v_member.organization_id
           and (p_status is null or e.status = p_status)
           and (v_search is null
                or e.name_search like v_pattern
                or app_private.search_text(e.document) like v_pattern
                or app_private.search_text(e.matricula) like v_pattern)), '[]');
end
$$;

create function public.create_employee(
    p_name text,
    p_document text,
    p_matricula text,
    p_phone text,
    p_email text,
    p_photo_path text,
    p_notes text
)
returns uuid
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('view_salary');
    v_fields public.employees := app_private.employee_fields(
        v_member.organization_id, p_name, p_document, p_matricula, p_phone, p_email, p_photo_path, p_notes);
    v_row public.employees;
begin
    insert into public.employees (organization_id, name, document, matricula, phone, email, photo_path, notes)
    values (v_member.organization_id, v_fields.name, v_fields.document, v_fields.matricula, v_fields.phone,
            v_fields.email, v_fields.photo_path, v_fields.notes)
    returning * into v_row;
    perform app_private.write_audit(v_member, 'employee_create', 'employees', v_row.id, null, null,
                                    to_jsonb(v_row));
    return v_row.id;
end
$$;

create function public.update_employee(
    p_employee_id uuid,
    p_name text,
    p_document text,
    p_matricula text,
    p_phone text,
    p_email text,
    p_photo_path text,
    p_notes text
)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('view_salary');
    v_old public.employees := app_private.lock_employee(v_member, p_employee_id);
    v_fields public.employees := app_private.employee_fields(
        v_member.organization_id, p_name, p_document, p_matricula, p_phone, p_email, p_photo_path, p_notes);
    v_row public.employees;
begin
    update public.employees
       set name = v_fields.name, document = v_fields.document, matricula = v_fields.matricula,
           phone = v_fields.phone, email = v_fields.email, photo_path = v_fields.photo_path,
           notes = v_fields.notes
     where id = v_old.id
    returning * into v_row;
    perform app_private.write_audit(v_member, 'employee_update', 'employees', v_row.id, null,
                                    to_jsonb(v_old), to_jsonb(v_row));
end
$$;

-- Switching an employee off first generates what was already due while they worked, so a renewal
-- that had not run yet loses nothing. Switching them back on restarts their configurations today:
-- the months in between were not worked.
create function public.set_employee_status(p_employee_id uuid, p_status text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('view_salary');
    v_old public.employees := app_private.lock_employee(v_member, p_employee_id);
    v_today date := app_private.org_today(v_member);
    v_config uuid;
begin
    if p_status is null or p_status not in ('active', 'inactive') then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    if v_old.status = 'active' and p_status = 'inactive' then
        for v_config in select c.id from public.salary_configs c
                         where c.employee_id = v_old.id and c.status = 'active' and c.deleted_at is null
                         order by c.id loop
            perform app_private.generate_salary_payables(v_config, v_today);
        end loop;
    elsif v_old.status = 'inactive' and p_status = 'active' then
        update public.salary_configs
           set active_since = v_today
         where id in (select c.id from public.salary_configs c
                       where c.employee_id = v_old.id and c.deleted_at is null
                       order by c.id
                         for no key update);
    end if;
    update public.employees set status = p_status where id = v_old.id;
    perform app_private.write_audit(v_member, 'employee_status', 'employees', v_old.id, null,
                                    jsonb_build_object('status', v_old.status),
                                    jsonb_build_object('status', p_status));
end
$$;

create function public.list_salary_configs(p_employee_id uuid)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('view_salary');
    v_employee public.employees;
begin
    select e.* into v_employee
      from public.employees e
     where e.id = p_employee_id and e.organization_id = v_member.organization_id;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    return coalesce((
        select jsonb_agg(to_jsonb(c) || jsonb_build_object('employees', jsonb_build_object('name', v_employee.name))
                         order by c.start_date desc, c.created_at desc, c.id)
          from public.salary_configs c
         where c.employee_id = v_employee.id and c.deleted_at is null), '[]');
end
$$;

create function public.create_salary_config(
    p_employee_id uuid,
    p_base_salary numeric,
    p_start_date date,
    p_end_date date,
    p_closing_day integer,
    p_benefits jsonb
)
returns uuid
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('view_salary');
    v_employee public.employees := app_private.lock_employee(v_member, p_employee_id);
    v_benefits jsonb := coalesce(nullif(p_benefits, 'null'::jsonb), '{}');
    v_row public.salary_configs;
begin
    if p_base_salary is null or round(p_base_salary, 2) <= 0
        or p_closing_day is null or p_closing_day not between 1 and 28
        or p_start_date is null or p_end_date < p_start_date
        or jsonb_typeof(v_benefits) <> 'object'
        or exists (select 1 from jsonb_each(v_benefits) b
                    where jsonb_typeof(b.value) <> 'number' or (b.value #>> '{}')::numeric < 0) then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if app_private.salary_config_overlaps(v_employee.id, null, p_start_date, p_end_date) then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    insert into public.salary_configs (organization_id, employee_id, base_salary, benefits, start_date, end_date,
                                       closing_day, active_since)
    values (v_member.organization_id, v_employee.id, p_base_salary, v_benefits, p_start_date, p_end_date,
            p_closing_day, app_private.org_today(v_member))
    returning * into v_row;
    perform app_private.write_audit(v_member, 'salary_config_create', 'salary_configs', v_row.id, null, null,
                                    to_jsonb(v_row));
    return v_row.id;
end
$$;

-- Pausing first generates what was due while the configuration ran; resuming restarts it today
-- (the paused months are never generated) and may not overlap another running configuration.
-- A deleted configuration keeps its status.
create function public.set_salary_config_status(p_config_id uuid, p_status text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('view_salary');
    v_employee_id uuid;
    v_employee public.employees;
    v_old public.salary_configs;
    v_today date := app_private.org_today(v_member);
begin
    select c.employee_id into v_employee_id
      from public.salary_configs c
     where c.id = p_config_id and c.organization_id = v_member.organization_id;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    v_employee := app_private.lock_employee(v_member, v_employee_id);
    select c.* into v_old from public.salary_configs c where c.id = p_config_id for no key update;
    if v_old.deleted_at is not null or p_status is null or p_status not in ('active', 'inactive') then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    if v_old.status = 'active' and p_status = 'inactive' then
        if v_employee.status = 'active' then
            perform app_private.generate_salary_payables(v_old.id, v_today);
        end if;
        update public.salary_configs set status = 'inactive' where id = v_old.id;
    elsif v_old.status = 'inactive' and p_status = 'active' then
        if app_private.salary_config_overlaps(v_employee.id, v_old.id, v_old.start_date, v_old.end_date) then
            raise exception 'ERR_INVALID_VALUES';
        end if;
        update public.salary_configs set status = 'active', active_since = v_today where id = v_old.id;
    end if;
    perform app_private.write_audit(v_member, 'salary_config_status', 'salary_configs', v_old.id, null,
                                    jsonb_build_object('status', v_old.status),
                                    jsonb_build_object('status', p_status));
end
$$;

-- Stops future renewals; the payables already generated keep pointing at the configuration.
create function public.delete_salary_config(p_config_id uuid)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('view_salary');
    v_employee_id uuid;
    v_old public.salary_configs;
    v_row public.salary_configs;
begin
    select c.employee_id into v_employee_id
      from public.salary_configs c
     where c.id = p_config_id and c.organization_id = v_member.organization_id and c.deleted_at is null;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    perform app_private.lock_employee(v_member, v_employee_id);
    select c.* into v_old from public.salary_configs c where c.id = p_config_id for no key update;
    if v_old.deleted_at is not null then
        raise exception 'ERR_NOT_FOUND';
    end if;
    update public.salary_configs
       set deleted_at = now(), status = 'inactive'
     where id = v_old.id
    returning * into v_row;
    perform app_private.write_audit(v_member, 'salary_config_delete', 'salary_configs', v_old.id, null,
                                    to_jsonb(v_old), to_jsonb(v_row));
end
$$;

-- Runs at every session start, for any member: it must never fail a sign-in, so a caller without a
-- usable profile gets 0. Only configurations with a month due after `generated_through` are
-- visited, in id order (two renewals at once take their locks in the same order).
create function public.check_salary_renewals()
returns integer
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member;
    v_today date;
    v_config uuid;
    v_count integer := 0;
begin
    begin
        v_member := app_private.require_member();
    exception
        when raise_exception then
            return 0;
    end;
    v_today := app_private.org_today(v_member);
    for v_config in
        select c.id
          from public.salary_configs c
          join public.employees e on e.id = c.employee_id
         cross join lateral (select coalesce((c.generated_through + interval '1 month')::date,
                                             date_trunc('month', c.start_date)::date) as next_month) n
         where c.organization_id = v_member.organization_id
           and c.status = 'active'
           and c.deleted_at is null
           and e.status = 'active'
           and n.next_month + (c.closing_day - 1) <= v_today
           and (c.end_date is null or n.next_month <= c.end_date)
         order by c.id
    loop
        v_count := v_count + app_private.generate_salary_payables(v_config, v_today);
    end loop;
    return v_count;
end
$$;

revoke execute on function public.list_employees_all(text, text) from public, anon;
revoke execute on function public.create_employee(text, text, text, text, text, text, text) from public, anon;
revoke execute on function public.update_employee(uuid, text, text, text, text, text, text, text) from public, anon;
revoke execute on function public.set_employee_status(uuid, text) from public, anon;
revoke execute on function public.list_salary_configs(uuid) from public, anon;
revoke execute on function public.create_salary_config(uuid, numeric, date, date, integer, jsonb) from public, anon;
revoke execute on function public.set_salary_config_status(uuid, text) from public, anon;
revoke execute on function public.delete_salary_config(uuid) from public, anon;
revoke execute on function public.check_salary_renewals() from public, anon;

grant execute on function public.list_employees_all(text, text) to authenticated;
grant execute on function public.create_employee(text, text, text, text, text, text, text) to authenticated;
grant execute on function public.update_employee(uuid, text, text, text, text, text, text, text) to authenticated;
grant execute on function public.set_employee_status(uuid, text) to authenticated;
grant execute on function public.list_salary_configs(uuid) to authenticated;
grant execute on function public.create_salary_config(uuid, numeric, date, date, integer, jsonb) to authenticated;
grant execute on function public.set_salary_config_status(uuid, text) to authenticated;
grant execute on function public.delete_salary_config(uuid) to authenticated;
grant execute on function public.check_salary_renewals() to authenticated;
